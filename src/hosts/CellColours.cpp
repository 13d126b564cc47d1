#include "hosts/CellColours.h"

#include "services/GuiThread.h"

#include <QAbstractItemView>
#include <QPalette>
#include <QPointer>

namespace hostrune {

qint32 toColourValue(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return qint32(rgb.red()) | (qint32(rgb.green()) << 8) | (qint32(rgb.blue()) << 16);
}

QColor fromColourValue(qint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 listTextColour(const QAbstractItemView* list) {
    return list == nullptr ? 0x000000 : toColourValue(list->palette().color(QPalette::Text));
}

qint32 listBackColour(const QAbstractItemView* list) {
    return list == nullptr ? 0xFFFFFF : toColourValue(list->palette().color(QPalette::Base));
}

void setCellColour(QAbstractItemView* list, HostListModel* model, int row, int column, qint32 textColour,
                   qint32 backColour) {
    if (model == nullptr) {
        return;
    }
    QPointer<QAbstractItemView> guardedList(list);
    QPointer<HostListModel> guardedModel(model);
    runOnGuiThread([=] {
        if (guardedModel.isNull()) {
            return;
        }
        // The palette belongs to the GUI thread (the skin may change it), so it is read here too.
        const QAbstractItemView* view = guardedList.data();
        if (textColour == listTextColour(view) && backColour == listBackColour(view)) {
            guardedModel->clearCellColour(row, column);
        } else {
            guardedModel->setCellColour(row, column, textColour, backColour);
        }
        if (!guardedList.isNull()) {
            guardedList->viewport()->update();
        }
    });
}

QList<CellColour> CellColourTable::entries() const {
    QList<CellColour> result;
    runOnGuiThread([&] { result = m_model->cellColours(); });
    return result;
}

std::optional<CellColour> CellColourTable::find(int row, int column) const {
    std::optional<CellColour> result;
    runOnGuiThread([&] { result = m_model->cellColour(row, column); });
    return result;
}

} // namespace hostrune
