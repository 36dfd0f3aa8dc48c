/*
 * Builds the Word starter template as plain text, then writes it into a new Word document through
 * WordAutomation. The text is assembled here rather than from a BlankTemplateOutline, but it uses
 * the outline's constant and function name lists. Field lines come first, then a constants
 * section, then the number, date and other function sections, each only when it applies.
 * createBlankWord then drives Word step by step and quits it at the first failure.
 */
#include "BlankWordTemplate.h"

#include "BlankTemplateOutline.h"
#include "OfficeOutput.h"
#include "OfficeProgress.h"
#include "Translator.h"
#include "Types.h"
#include "WordAutomation.h"
#include "omField.h"
#include "omObject.h"
#include "shownName.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Builds one section of example calls. For heading Functions for number, names Inwords and
// inwords, object Client and field Sum, it gives a blank line and the heading with a colon, then
// Inwords - [Inwords(Client.Sum)] and inwords - [inwords(Client.Sum)].
QString functionSection(const QString &heading, const QStringList &names, const QString &objectName,
                        const omField *field)
{
    QString out = QStringLiteral("\n\n%1:").arg(heading);
    const QString argument = QStringLiteral("(%1.%2)").arg(objectName, field->name);
    for (const QString &name : names)
        out += QStringLiteral("\n%1 - [%1%2]").arg(name, argument);
    return out;
}

} // namespace

QString wordTemplateText(const omObject *object, const ObjectLookup &objectById,
                         const QHash<QString, QString> &constants, const Translator *translator)
{
    if (!object)
        return QString();
    QString text;
    // Each field becomes a line such as Town.Title - [Client.Town.Title]; a display path without a
    // dot is left out.
    for (const TemplateField &f : walkTemplateFields(object, objectById).fields) {
        const qsizetype dot = f.displayPath.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text += QStringLiteral("\n%1 - [%2]").arg(f.displayPath.mid(dot + 1), f.displayPath);
    }

    // The constants heading is written only when there is at least one constant.
    if (!constants.isEmpty()) {
        text += QStringLiteral("\n\n%1:").arg(translate(translator, "Constants"));
        for (const QString &name : BlankTemplateOutline::constantNames(constants))
            text += QStringLiteral("\n%1: [%1]").arg(name);
    }

    const QList<omField *> numbers = object->fieldsOfType(ftNumber);
    if (!numbers.isEmpty()) {
        text += functionSection(translate(translator, "Functions for number"),
                                BlankTemplateOutline::numberFunctionNames(translator), object->name, numbers.first());
    }
    const QList<omField *> dates = object->fieldsOfType(ftDate);
    if (!dates.isEmpty()) {
        text += functionSection(translate(translator, "Functions for date"),
                                BlankTemplateOutline::dateFunctionNames(translator), object->name, dates.first());
    }

    // The other functions section needs only some field; the Lower example needs a text field as
    // well.
    if (!object->fields.isEmpty()) {
        QStringList examples;
        const QList<omField *> strings = object->fieldsOfType(ftString);
        if (!strings.isEmpty())
            examples << QStringLiteral("[%1(%2.%3)]")
                            .arg(translate(translator, "Lower"), object->name, strings.first()->name);
        // "Client.Name)": the call's closing parenthesis, nothing else when the main field leads nowhere.
        const QString mainPath = mainFieldPath(object, objectById);
        const QString argument = mainPath.isEmpty() ? QString() : mainPath + QLatin1Char(')');
        // Each picker is written with the main field path, so with Client.Name the first reads
        // [1(Client.Name)]; with no main path it stays [1(].
        for (const char *picker : {"1(", "2(", "-1(", "-2(", "image(", "text("})
            examples << QStringLiteral("[%1%2]").arg(QString::fromLatin1(picker), argument);
        // The argument is the translated word Field after the object's name, not one of the
        // object's fields.
        examples << QStringLiteral("[%1(%2.%3)]")
                        .arg(translate(translator, "Barcode"), object->name, translate(translator, "Field"));
        text += QStringLiteral("\n\n%1:\n").arg(translate(translator, "Other functions"))
                + examples.join(QLatin1Char('\n'));
    }
    return text;
}

bool createBlankWord(WordAutomation &word, OfficeProgress *overlay, const QString &path, const QString &text,
                     const QString &workDir, const Translator *translator,
                     const std::function<void(const QString &)> &message)
{
    // The folders image( and text( read from.
    QDir work(workDir);
    for (const char *folder : {".img", ".txt"})
        if (!work.exists(QString::fromLatin1(folder)))
            work.mkdir(QString::fromLatin1(folder));

    // OfficeProgress::none() takes the place of a missing overlay, so the steps below need no null
    // checks.
    OfficeProgress *progress = overlay ? overlay : &OfficeProgress::none();
    progress->setMaximum(3);
    progress->step();
    progress->setText(translate(translator, "Opening Word"));
    progress->show();
    // Word never started, so there is nothing to quit; only the progress is hidden.
    if (!word.create()) {
        progress->hide();
        return false;
    }
    word.setVisible(false);
    progress->step();
    progress->setText(translate(translator, "Creating structure"));
    // Every failure after Word has started quits it and hides the progress, returning false.
    auto fail = [&]() {
        word.quit();
        progress->hide();
        return false;
    };
    if (!word.documents() || !word.addDocument())
        return fail();
    if (!word.options())
        return fail();
    word.setCheckSpellingAsYouType(false);
    word.setCheckGrammarAsYouType(false);
    if (!word.activeDocument() || !word.range())
        return fail();
    word.insertAfter(text);
    if (!word.saveAsFormat(path, WordAutomation::formatForSuffix(QFileInfo(path).suffix()))) {
        // Word is quit and the progress hidden before the message is shown.
        fail();
        if (message)
            message(translate(translator, "Unable to save file") + QLatin1Char('\n') + shownPath(path));
        return false;
    }
    progress->step();
    // If handing the saved document over fails, the message callback reports it with the
    // translated No program was found text.
    word.setHandOverFailed(UrlOpener::showing(translate(translator, "No program was found to open %1."), message));
    // Word becomes visible only after the save has succeeded.
    word.setVisible(true);
    progress->hide();
    return true;
}
