#pragma once

#include <QHash>
#include <QPair>
#include <QString>

#include <pugixml.hpp>

#include <vector>

// The workbook's cell formats (xl/styles.xml) as a fill needs them: the font
// a format shows its text in, and twins of a format that wrap their text or
// show a number with a given count of decimals. A twin is a copy appended to
// the formats, so the cells that keep the original look as before.
class XlsxStyles
{
public:
    struct Font
    {
        QString name = QStringLiteral("Calibri");
        double size = 11.0; // points
        bool bold = false;
        bool italic = false;
    };

    // doc: the parsed part, or an empty document when the workbook has none
    // (the first twin then makes the usual one-format part in it, unless
    // mayMake is false: the part is there but unreadable).
    explicit XlsxStyles(pugi::xml_document &doc, bool mayMake = true);

    // A part holding one font, one format and the Normal style.
    static QByteArray emptyPart();

    // The workbook's default font: the first of its fonts.
    Font defaultFont() const;
    // The font the cell format index shows its text in.
    Font font(int style) const;
    bool wraps(int style) const;
    // The format that looks like style and wraps its text; -1 when style is
    // no format of the workbook.
    int wrapping(int style);
    // A format showing numbers with decimals digits after the point ("0",
    // "0.00", ... without grouping) when style shows them in General; a
    // format the author chose stays (style itself).
    int withDecimals(int style, int decimals);
    // Twins were added: the part must be written again.
    bool changed() const { return m_changed; }

private:
    void read();
    pugi::xml_node format(int style) const;
    int twin(int style);
    bool isGeneral(int numFmtId) const;
    int customFormat(const QString &code);

    pugi::xml_document &m_doc;
    pugi::xml_node m_root;
    pugi::xml_node m_formats;          // cellXfs
    std::vector<pugi::xml_node> m_xfs; // its formats by index
    std::vector<pugi::xml_node> m_fonts;
    QHash<int, int> m_wrapTwins;
    QHash<QPair<int, int>, int> m_decimalTwins;
    bool m_mayMake = true;
    bool m_changed = false;
};
