#pragma once

#include <QFlags>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace hostrune {

// A layout of controls at fixed places for a base size of their parent. What the parent has beyond the base size
// goes to the controls that ask for it: each control follows the right or bottom edge, grows with it, or stays.
// The base size is also the smallest size, so at that size every control stands exactly at its base place.
class AnchorLayout : public QLayout {
public:
    enum Anchor {
        Stay = 0,
        FollowRight = 1,  // moves right by the extra width
        GrowWidth = 2,    // gets the extra width
        FollowBottom = 4, // moves down by the extra height
        GrowHeight = 8,   // gets the extra height
    };
    Q_DECLARE_FLAGS(Anchors, Anchor)

    AnchorLayout(QWidget* parent, QSize base);
    ~AnchorLayout() override;

    // `widget` (a child of the parent) at `place` at the base size.
    void addWidget(QWidget* widget, QRect place, Anchors anchors);

    // QLayout. An item added without a place keeps wherever it is.
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Where a control at `place` stands when the parent is `size`.
    static QRect placed(QRect place, Anchors anchors, QSize base, QSize size);

private:
    struct Entry {
        QLayoutItem* item;
        QRect place;
        Anchors anchors;
        bool placed;
    };
    QSize m_base;
    QList<Entry> m_entries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnchorLayout::Anchors)

} // namespace hostrune
