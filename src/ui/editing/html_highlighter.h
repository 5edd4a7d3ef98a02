#pragma once

#include <QElapsedTimer>
#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTimer;

namespace vellaro {

class SpellChecker;

// Colours the HTML of the value box: tags, attribute names, attribute values, entities,
// comments and the program's <!--VLRO:tag--> markers each in their own format, in colours
// chosen for the palette (light or dark, by the lightness of its base colour). With a spell
// checker, misspelled words of the text (never of tags, markers or entities) get a red
// spell-check underline. In a long text (a value of megabytes) the blocks that a change leaves
// to colour after the first few milliseconds are coloured in the background, in order, so that
// loading or replacing the text never waits for all of it.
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
    void makeFormats();
    // Whether this block waits for the background pass (and is noted for it).
    bool deferred();
    void catchUp();
    QTextCharFormat madeFormat(Part part) const;

    bool dark_ = false;
    // By Part; made once per palette, not for every span coloured.
    QTextCharFormat formats_[Misspelled + 1];
    const SpellChecker* spelling_ = nullptr;
    // The first block not yet coloured (-1: none), the background pass that colours it and the
    // ones after it, and the time the current change has spent colouring.
    int waitingFrom_ = -1;
    QTimer* catchUpTimer_ = nullptr;
    bool catchingUp_ = false;
    bool changeOpen_ = false;
    QElapsedTimer changeTime_;
    QElapsedTimer stepTime_;
};

} // namespace vellaro
