#pragma once
// The range of a Word table cell (or of a whole table): its text, and for a cell the text set anew.
#include "wordobject.h"

namespace Office {

class WordRange : public WordObject
{
public:
    // `cell` -1: the whole table.
    WordRange(SessionPtr session, Docx::PackagePtr document, int table, int cell)
        : WordObject(std::move(session), std::move(document)), m_table(table), m_cell(cell)
    {
    }
    const char *typeName() const override { return "Range"; }
    const Member *member(QLatin1String name) const override;

    // Paragraphs joined by "\r", each cell ending "\r" + U+0007 (a table adds the end-of-row mark after each row).
    Reply text(const QVariantList &args);
    // Replaces the cell's content by the text: "\r", "\n" and "\r\n" start a new paragraph; the cell's first
    // paragraph and first run give the formatting.
    Reply setText(const QVariantList &args);
    bool writeText(const QVariant &value);
    // The range's find and replace.
    Reply find(const QVariantList &args);
    // Puts the table's grid of cell texts (a cell's: its one cell) on the thread's clipboard.
    Reply copy(const QVariantList &args);

private:
    int m_table;
    int m_cell;
};

// "Find" of a cell's (or a whole table's) range. "Execute" takes the word processor's arguments (FindText,
// MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward, Wrap, Format,
// ReplaceWith, Replace) and answers whether the text was found; with Replace 1 (one) or 2 (all) it replaces within
// the runs holding the text. ReplaceWith reads "^^" as "^", "^l" as a line break and "^t" as a tab. Whole words,
// wildcards, sounds-like, word forms and formats are refused.
class WordFind : public WordObject
{
public:
    WordFind(SessionPtr session, Docx::PackagePtr document, int table, int cell)
        : WordObject(std::move(session), std::move(document)), m_table(table), m_cell(cell)
    {
    }
    const char *typeName() const override { return "Find"; }
    const Member *member(QLatin1String name) const override;

    Reply execute(const QVariantList &args);

private:
    int m_table;
    int m_cell;
};

} // namespace Office
