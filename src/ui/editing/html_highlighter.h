#pragma once

#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace vellaro {

class SpellChecker;

// Colours the HTML of the value box: tags, attribute names, attribute values, entities,
// comments and the program's <!--VLRO:tag--> markers each in their own format, in colours
// chosen for the palette (light or dark, by the lightness of its base colour). With a spell
// checker, misspelled words of the text (never of tags, markers or entities) get a red
// spell-check underline.
class HtmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum Part { Tag, AttributeName, AttributeValue, Entity, Comment, Marker, Misspelled };

    explicit HtmlHighlighter(QTextDocument* document, const QPalette& palette = QPalette());

    // New colours for another palette (the desktop's theme changed); highlights again.
    void setPalette(const QPalette& palette);
    bool darkPalette() const { return dark_; }
    // The checker must outlive the highlighter, or be replaced first; nullptr: no spelling.
    void setSpellChecker(const SpellChecker* checker);

    QTextCharFormat format(Part part) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    bool dark_ = false;
    const SpellChecker* spelling_ = nullptr;
};

} // namespace vellaro
