#include "shell/AnchorLayout.h"

#include <QWidget>
#include <QWidgetItem>

namespace hostrune {

AnchorLayout::AnchorLayout(QWidget* parent, QSize base) : QLayout(parent), m_base(base) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AnchorLayout::~AnchorLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void AnchorLayout::addWidget(QWidget* widget, QRect place, Anchors anchors) {
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), place, anchors, true});
    widget->setGeometry(placed(place, anchors, m_base, geometry().isValid() ? geometry().size() : m_base));
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem* item) {
    m_entries.append({item, {}, Stay, false});
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= m_entries.size()) {
        return nullptr;
    }
    return m_entries.takeAt(index).item;
}

int AnchorLayout::count() const {
    return static_cast<int>(m_entries.size());
}

QSize AnchorLayout::sizeHint() const {
    return m_base;
}

QSize AnchorLayout::minimumSize() const {
    return m_base;
}

QRect AnchorLayout::placed(QRect place, Anchors anchors, QSize base, QSize size) {
    const int extraWidth = qMax(0, size.width() - base.width());
    const int extraHeight = qMax(0, size.height() - base.height());
    if (anchors & FollowRight) {
        place.translate(extraWidth, 0);
    }
    if (anchors & GrowWidth) {
        place.setWidth(place.width() + extraWidth);
    }
    if (anchors & FollowBottom) {
        place.translate(0, extraHeight);
    }
    if (anchors & GrowHeight) {
        place.setHeight(place.height() + extraHeight);
    }
    return place;
}

void AnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (const Entry& entry : m_entries) {
        // Straight onto the widget: a layout item would bend the place to the widget's size hints.
        if (entry.placed && entry.item->widget() != nullptr) {
            entry.item->widget()->setGeometry(
                placed(entry.place, entry.anchors, m_base, rect.size()).translated(rect.topLeft()));
        }
    }
}

} // namespace hostrune
