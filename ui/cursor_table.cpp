// SPDX-License-Identifier: GPL-3.0-or-later
// The screen cursor table and the registration of the two drag cursors.
#include "cursor_table.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QString>

#include <map>

namespace {

std::map<int, QCursor>& Table()
{
    static std::map<int, QCursor> table;
    return table;
}

// Pixmap cursors must go before the application does, not at static destruction.
bool cleanupRegistered = false;

void ClearTable()
{
    Table().clear();
    cleanupRegistered = false;
}

constexpr int HotSpotX = 15;
constexpr int HotSpotY = 8;

QCursor LoadCursor(const QString& resourceName)
{
    // A pixmap cursor keeps the transparent parts that a bitmap pair would also
    // give, and the X server shows it unchanged through XRender.
    QPixmap pixmap(QStringLiteral(":/cursors/%1.xpm").arg(resourceName.toLower()));
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, HotSpotX, HotSpotY);
}

} // namespace

void TCursorTable::Set(int index, const QCursor& cursor)
{
    if (!cleanupRegistered) {
        qAddPostRoutine(ClearTable);
        cleanupRegistered = true;
    }
    Table()[index] = cursor;
}

QCursor TCursorTable::Cursor(int index)
{
    const auto found = Table().find(index);
    if (found == Table().end())
        return QCursor(Qt::ArrowCursor);
    return found->second;
}

void RegisterDragCursors()
{
    // The resources sit in an object file of a static library; naming their
    // initialiser keeps the linker from dropping it.
    Q_INIT_RESOURCE(sumwin_cursors);
    TCursorTable::Set(DropNG, LoadCursor(QStringLiteral("DROPNG")));
    TCursorTable::Set(DropOK, LoadCursor(QStringLiteral("DROPOK")));
}
