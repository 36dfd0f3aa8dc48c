/*
 * Writes two sample templates and pictures a filled Word document. writeTemplates saves the HTML
 * invoice as it stands, builds the delivery note's WordprocessingML with string helpers that nest
 * run in paragraph in cell in table, puts it with its own styles into the blank package the office
 * layer makes, and draws the two stamp pictures. renderWordDocument takes a filled .docx through
 * LibreOffice to PDF and through pdftoppm to a PNG of page one, then crops and frames it. A
 * failing step returns false or a null image with *error set, and nothing after it runs.
 */
#include "documentPictures.h"

#include "DocxDocument.h"
#include "LibreOfficeBridge.h"
#include "OoxmlPackage.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>

namespace documentPictures {

namespace {

// An invoice as a user writes one: the company from a constant, the order's
// number and long date, the linked client, the amount in figures and in words.
const char *const invoicePage = R"(<html>
<head>
<meta charset="utf-8">
<title>Invoice</title>
</head>
<body style="font-family: 'DejaVu Sans'; font-size: 9pt;">
<table width="100%" cellspacing="0" cellpadding="0">
<tr><td><h2 style="color: #2a5d84;">[Our company]</h2></td>
<td align="right"><b>Invoice No. [Order.Number]</b><br/>LongDate([Order.Date])</td></tr>
</table>
<p><b>Bill to</b><br/>[Order.Client.Name]<br/>[Order.Client.City]<br/>[Order.Client.Phone]</p>
<table width="100%" border="1" cellspacing="0" cellpadding="5" style="border-color: #9aabb8; border-style: solid;">
<tr bgcolor="#dde8f0"><th align="left">Goods</th><th align="right" width="120">Amount</th></tr>
<tr><td>[Order.Goods]</td><td align="right">[Order.Amount]</td></tr>
<tr><td align="right"><b>Total</b></td><td align="right"><b>[Order.Amount]</b></td></tr>
</table>
<p>In words: <i>InwordsSeniorJunior([Order.Amount])</i>.<br/>
VAT ([VAT rate]) included. Status: [Order.Status].</p>
<p style="color: #555555;">Delivered by [Order.Courier] to [Order.Address] on LongDate([Order.Delivery date])</p>
</body>
</html>
)";

// Escapes text for element content. & goes first, since escaping it after < would turn "&lt;" into
// "&amp;lt;": "A&B<C" becomes "A&amp;B&lt;C". Quotes stay as they are, so the result is not for
// attribute values.
QString xmlText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

// One run of text; props are run properties (<w:b/>, <w:sz .../>).
QString run(const QString &text, const QString &props = QString())
{
    // Only the text is escaped; props go in as markup. xml:space="preserve" keeps spaces at the
    // text's ends.
    return QStringLiteral("<w:r>") + (props.isEmpty() ? QString() : QStringLiteral("<w:rPr>") + props + QStringLiteral("</w:rPr>"))
        + QStringLiteral("<w:t xml:space=\"preserve\">") + xmlText(text) + QStringLiteral("</w:t></w:r>");
}

QString paragraph(const QString &runs, const QString &props = QString())
{
    // runs go in as markup; with none the result is an empty paragraph, used below as a blank
    // line.
    return QStringLiteral("<w:p>") + (props.isEmpty() ? QString() : QStringLiteral("<w:pPr>") + props + QStringLiteral("</w:pPr>"))
        + runs + QStringLiteral("</w:p>");
}

QString cell(const QString &content, int width, bool shaded)
{
    // Widths are in dxa, twentieths of a point. The content becomes the cell's only paragraph, so
    // it must be runs.
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2</w:tcPr>%3</w:tc>")
        .arg(QString::number(width),
             shaded ? QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"DDE8F0\"/>") : QString(),
             paragraph(content));
}

// A two-column table of captions and values.
QString table(const QList<QPair<QString, QString>> &rows)
{
    // The columns make 9300 dxa; the A4 page in deliveryNoteXml is 11906 wide less margins of 1418
    // and 1134, 9354, so the table fits.
    const int caption = 2600, value = 6700;
    QString borders;
    // insideH and insideV draw the lines between rows and columns; sz 4 is in eighths of a point,
    // half a point.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"9AABB8\"/>")
                       .arg(QLatin1String(side));
    // All four values go in one arg call, so nothing inside borders is taken for a placeholder.
    QString out = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:tblBorders>%2</w:tblBorders>"
                                 "<w:tblCellMar><w:top w:w=\"50\" w:type=\"dxa\"/><w:left w:w=\"100\" w:type=\"dxa\"/>"
                                 "<w:bottom w:w=\"50\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/>"
                                 "</w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w=\"%3\"/><w:gridCol w:w=\"%4\"/>"
                                 "</w:tblGrid>")
                      .arg(QString::number(caption + value), borders, QString::number(caption), QString::number(value));
    for (const auto &[left, right] : rows)
        out += QStringLiteral("<w:tr>") + cell(run(left, QStringLiteral("<w:b/>")), caption, true)
            + cell(run(right), value, false) + QStringLiteral("</w:tr>");
    return out + QStringLiteral("</w:tbl>");
}

// A delivery note: the date by its parts, a character picker, a long date,
// the amount in words, a switch's text and a picture chosen by it.
QByteArray deliveryNoteXml()
{
    // Bracketed tokens stay in the text for the filler. Run sizes are half-points (36 is 18 pt)
    // and spacing is in twentieths of a point (160 after is 8 pt).
    const QString blue = QStringLiteral("<w:color w:val=\"2A5D84\"/>");
    const QString space = QStringLiteral("<w:spacing w:after=\"160\"/>");
    QString body;
    body += paragraph(run(QStringLiteral("[Our company]"), QStringLiteral("<w:b/><w:sz w:val=\"36\"/>") + blue),
                      QStringLiteral("<w:spacing w:after=\"60\"/>"));
    body += paragraph(run(QStringLiteral("[Order.Client.City], [Day(Order.Date)] [Month(Order.Date)] [Year(Order.Date)]"),
                          QStringLiteral("<w:color w:val=\"555555\"/>")),
                      QStringLiteral("<w:spacing w:after=\"360\"/>"));
    body += paragraph(run(QStringLiteral("Delivery note No. [Order.Number]"), QStringLiteral("<w:b/><w:sz w:val=\"28\"/>")),
                      space);
    body += paragraph(run(QStringLiteral("Dear [Order.Client.Name], the goods below leave our store with "
                                         "[Order.Courier].")),
                      space);
    body += table({
        {QStringLiteral("Goods"), QStringLiteral("[Order.Goods]")},
        {QStringLiteral("Deliver to"), QStringLiteral("[Order.Address]")},
        {QStringLiteral("Delivery date"), QStringLiteral("[LongDate(Order.Delivery date)]")},
        {QStringLiteral("Amount"), QStringLiteral("[Order.Amount] ([InwordsSeniorJun(Order.Amount)])")},
        {QStringLiteral("Status"), QStringLiteral("[Order.Status]")},
        {QStringLiteral("Customer code"),
         QStringLiteral("[1(Order.Client.Name)][1(Order.Client.City)]-[Order.Number]")},
    });
    body += paragraph(QString(), space);
    body += paragraph(run(QStringLiteral("[string(Order.Status=New?Please pay on delivery.:Paid with thanks.)]")),
                      space);
    // The switch names stamp-shipped and stamp-open, the base names of the PNGs writeTemplates
    // draws.
    body += paragraph(run(QStringLiteral("[image(Order.Status=Shipped?stamp-shipped:stamp-open)]")));
    body += paragraph(run(QStringLiteral("Received: ______________________")),
                      QStringLiteral("<w:spacing w:before=\"480\"/>"));

    // The page is A4 in dxa, 11906 by 16838, with 1134 (2 cm) margins and 1418 on the left.
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>%1"
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" "
        "w:left=\"1418\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>")
        .arg(body);
    return document.toUtf8();
}

const char *const deliveryNoteStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\" "
    "w:eastAsia=\"DejaVu Sans\" w:cs=\"DejaVu Sans\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>"
    "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr>"
    "</w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "</w:style></w:styles>";

// A rubber stamp: a word in a rounded frame, at 150 dots per inch.
QImage stamp(const QString &word, const QColor &ink)
{
    // 300 by 90 pixels at 150 dots per inch is 2 by 0.6 inches; 150 / 0.0254 is about 5905.5 dots
    // per meter, rounded to 5906.
    QImage image(300, 90, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int dpm = qRound(150 / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 6));
    // The 6 px pen is centred on the edge, so the 6 px inset leaves 3 px of clear margin and the
    // stroke is not clipped.
    p.drawRoundedRect(QRectF(6, 6, 288, 78), 14, 14);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, word);
    return image;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and only commit puts it at path, so a short write or
    // failed commit leaves any earlier file untouched.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

// Runs a program to its end; false with *error set when it fails.
bool runProgram(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    // Merged channels bring the program's error output into readAll for the message. A failed
    // start, a run past two minutes, a crash or a nonzero exit all count as failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

// The rows below the last one with ink, a margin's worth kept.
QImage cutBelowText(const QImage &page, int margin)
{
    // Scans rows from the bottom up; the first row with a pixel darker than gray 200 sets last and
    // ends both loops. A page whose lowest ink is row 600, with margin 50, keeps rows 0 to 649.
    // With no ink, or ink only in row 0, last stays 0 and only margin rows remain.
    int last = 0;
    for (int y = page.height() - 1; y >= 0 && last == 0; --y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                last = y;
                break;
            }
    // qMin keeps the height inside the page when the text ends less than margin above the bottom.
    return page.copy(0, 0, page.width(), qMin(page.height(), last + margin));
}

}

bool writeTemplates(const QString &objectFolder, const QString &imageFolder, QString *error)
{
    if (!QDir().mkpath(objectFolder) || !QDir().mkpath(imageFolder)) {
        *error = QStringLiteral("cannot make %1 or %2").arg(objectFolder, imageFolder);
        return false;
    }
    const QDir objects(objectFolder);
    if (!writeFile(objects.filePath(QLatin1String(htmlTemplate)), QByteArray(invoicePage), error))
        return false;

    // The office layer's blank document with the note's own body and styles.
    DocxDocument blank;
    // The saved file takes every part of the blank document except document.xml and styles.xml,
    // which are replaced.
    blank.createBlank();
    OoxmlPackage package = blank.package();
    package.setPart(QStringLiteral("word/document.xml"), deliveryNoteXml());
    package.setPart(QStringLiteral("word/styles.xml"), QByteArray(deliveryNoteStyles));
    if (!package.save(objects.filePath(QLatin1String(wordTemplate)), error))
        return false;

    const QDir images(imageFolder);
    // If the first stamp fails to save, the second is not tried.
    if (!stamp(QStringLiteral("SHIPPED"), QColor(0x2e, 0x7d, 0x32)).save(images.filePath(QStringLiteral("stamp-shipped.png")))
        || !stamp(QStringLiteral("OPEN"), QColor(0xc6, 0x28, 0x28)).save(images.filePath(QStringLiteral("stamp-open.png")))) {
        *error = QStringLiteral("cannot write the stamps into %1").arg(imageFolder);
        return false;
    }
    return true;
}

QImage renderWordDocument(const QString &path, const QString &workFolder, QString *error)
{
    const QDir work(workFolder);
    if (!work.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot make %1").arg(workFolder);
        return QImage();
    }
    if (!LibreOfficeBridge::convert({path}, QStringLiteral("pdf"), workFolder, error))
        return QImage();
    const QString pdf = LibreOfficeBridge::outputPath(path, QStringLiteral("pdf"), workFolder);
    const QString prefix = work.filePath(QStringLiteral("page"));
    // -r 80 sets 80 dpi, -f 1 -l 1 limits output to page one, and -singlefile writes prefix.png
    // with no page number, the name loaded below.
    if (!runProgram(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix},
                    error))
        return QImage();
    const QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull()) {
        *error = QStringLiteral("pdftoppm wrote no picture of %1").arg(pdf);
        return QImage();
    }
    // The sheet on a grey desk, cut where the text ends.
    const QImage sheet = cutBelowText(page.convertToFormat(QImage::Format_RGB32), 50);
    // Two pixels larger, filled grey, with the sheet drawn at (1, 1): a 1 px border on every side.
    QImage out(sheet.width() + 2, sheet.height() + 2, QImage::Format_RGB32);
    out.fill(QColor(0x9a, 0x9a, 0x9a));
    QPainter p(&out);
    p.drawImage(1, 1, sheet);
    return out;
}

}
