// SPDX-License-Identifier: GPL-3.0-or-later
// The help document read with care: a broken or tampered installation can
// neither hang nor crash the game through it, nor show files from elsewhere.
//
// Qt's HTML parser and text layout are never given the file itself. The file
// is read by a strict parser that knows only the few elements, attributes and
// entities the help uses, each only where the help uses it, and refuses
// everything else; Qt gets markup written afresh from what that parser read,
// with every element closed, every character escaped and nothing left for
// Qt to guess. The document Qt builds from it is checked again, before any
// layout, against bounds that keep layout time small.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <optional>
#include <string>

// What a help document or a file it names may be; beyond this it is refused.
constexpr qint64 MaxHelpFileSize = 2 * 1024 * 1024;
constexpr int MaxHelpElements = 20000;
constexpr int MaxHelpListNesting = 3;    // lists within lists
constexpr int MaxHelpTables = 16;        // tables never nest: a cell holds text only
constexpr int MaxHelpTableCells = 400;   // in each table
constexpr int MaxHelpTableText = 16384;  // characters in each table, laid out as a whole
constexpr int MaxHelpWordLength = 1000;  // characters between two places a line may break

// The contents of the regular file at path, or nothing when it is anything
// else (FIFO, device, directory), missing, unreadable or larger than maxSize.
// Never waits for a writer.
std::optional<QByteArray> ReadHelpFile(const QString& path, qint64 maxSize = MaxHelpFileSize);

// The document html written again as markup that holds only what the help
// uses, or what made it refuse html ("line 3: <div> is not one of the help's elements").
TResult<QString> HelpMarkup(QByteArrayView html);

// Whether the document Qt built stays within the bounds above: tables only
// at the top, none within another, lists, blocks and words bounded, no image.
// Needs no layout.
bool HelpTreeFits(const QTextDocument& document);

// Whether no word in document is longer than MaxHelpWordLength: the time to
// break a paragraph into lines grows with the square of its longest word.
bool HelpWordsFit(const QTextDocument& document);

class THelpDocument : public QTextDocument {
    Q_OBJECT
public:
    // The document at path, or nullptr when it cannot be read or is refused.
    static THelpDocument* Load(const QString& path, QObject* parent);

private:
    explicit THelpDocument(QObject* parent);
};
