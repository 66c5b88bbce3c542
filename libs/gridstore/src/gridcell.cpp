#include "GridStore.h"

namespace {

// The look of a new cell, built once. Cells copy these implicitly shared values, so a million fresh
// cells share two brushes and one font instead of holding three private copies each. Never deleted:
// cells may outlive any static destruction order at exit.
struct DefaultLook
{
    QBrush background{Qt::white, Qt::SolidPattern};
    QBrush foreground{Qt::black, Qt::SolidPattern};
    QFont font{QStringLiteral("Arial")};
};

const DefaultLook &defaultLook()
{
    static const DefaultLook *look = new DefaultLook;
    return *look;
}

} // namespace

GridCell::GridCell()
    : background(defaultLook().background)
    , foreground(defaultLook().foreground)
    , font(defaultLook().font)
{
}

GridCell::GridCell(bool checkable)
    : GridCell()
{
    this->checkable = checkable;
}
