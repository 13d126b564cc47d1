#include "shell/ClockText.h"

#include <QCoreApplication>
#include <QDateTime>

namespace hostrune {

QString clockText(const QDateTime& time) {
    // The parts are QDateTime formats (yyyy, M, d, H, m, s; other characters stand as they are), so that each
    // language writes the date and time in its own way.
    const QTime clock = time.time();
    QString text = time.toString(QCoreApplication::translate("ClockText", "yyyy年M月d日"));
    if (clock.second() != 0) {
        text += time.toString(QCoreApplication::translate("ClockText", "H时m分s秒"));
    } else if (clock.minute() != 0) {
        text += time.toString(QCoreApplication::translate("ClockText", "H时m分"));
    } else if (clock.hour() != 0) {
        text += time.toString(QCoreApplication::translate("ClockText", "H时"));
    }
    return text;
}

} // namespace hostrune
