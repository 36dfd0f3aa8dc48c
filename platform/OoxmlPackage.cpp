#include "OoxmlPackage.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>


namespace {

const char *const contentTypesPart = "[Content_Types].xml";
const char *const contentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char *const relationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// A part name as the zip holds it: no leading slash.
QString normalName(const QString &name)
{
    QString n = name;
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return n;
}

bool readZip(QIODevice *device, QStringList &order, QHash<QString, QByteArray> &parts)
{
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = file.readAll();
        file.close();
        if (file.getZipError() != UNZ_OK)
            return false; // a broken entry (bad checksum)
        if (!parts.contains(name))
            order.append(name);
        parts.insert(name, data);
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

} // namespace

bool OoxmlPackage::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return openData(file.readAll());
}

bool OoxmlPackage::openData(const QByteArray &zipData)
{
    QByteArray copy = zipData;
    QBuffer buffer(&copy);
    QStringList order;
    QHash<QString, QByteArray> parts;
    if (!readZip(&buffer, order, parts) || order.isEmpty())
        return false;
    m_order = order;
    m_parts = parts;
    return true;
}

bool OoxmlPackage::has(const QString &name) const
{
    return m_parts.contains(normalName(name));
}

QByteArray OoxmlPackage::part(const QString &name) const
{
    return m_parts.value(normalName(name));
}

void OoxmlPackage::setPart(const QString &name, const QByteArray &data)
{
    const QString n = normalName(name);
    if (!m_parts.contains(n))
        m_order.append(n);
    m_parts.insert(n, data);
}

void OoxmlPackage::removePart(const QString &name)
{
    const QString n = normalName(name);
    if (m_parts.remove(n))
        m_order.removeAll(n);
}

QStringList OoxmlPackage::partNames() const
{
    return m_order;
}

bool OoxmlPackage::save(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    QStringList order = m_order;
    const QString types = QString::fromLatin1(contentTypesPart);
    if (order.removeAll(types))
        order.prepend(types);
    {
        QuaZip zip(&out);
        zip.setAutoClose(false); // QSaveFile commits, it is never closed
        if (!zip.open(QuaZip::mdCreate))
            return fail(QStringLiteral("cannot start the zip"));
        for (const QString &name : std::as_const(order)) {
            QuaZipFile file(&zip);
            QuaZipNewInfo info(name);
            info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
            if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION))
                return fail(QStringLiteral("cannot add %1").arg(name));
            const QByteArray &data = m_parts[name];
            if (file.write(data) != data.size())
                return fail(QStringLiteral("cannot write %1").arg(name));
            file.close();
            if (file.getZipError() != ZIP_OK)
                return fail(QStringLiteral("cannot write %1").arg(name));
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            return fail(QStringLiteral("cannot finish the zip"));
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

bool OoxmlPackage::parseXml(const QByteArray &data, pugi::xml_document &doc)
{
    const pugi::xml_parse_result result =
        doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata
                                                                 | pugi::parse_declaration,
                        pugi::encoding_utf8);
    return bool(result);
}

QByteArray OoxmlPackage::writeXml(const pugi::xml_document &doc)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray out;
        void write(const void *data, size_t size) override
        {
            out.append(static_cast<const char *>(data), qsizetype(size));
        }
    } writer;
    // A parsed declaration is a node and written as it was; a document
    // without one gets pugixml's plain one.
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

namespace {

pugi::xml_node documentRoot(pugi::xml_document &doc, const char *name, const char *ns)
{
    pugi::xml_node root = doc.document_element();
    if (!root) {
        pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        root = doc.append_child(name);
        root.append_attribute("xmlns") = ns;
    }
    return root;
}

} // namespace

void OoxmlPackage::addDefaultContentType(const QString &extension, const QString &contentType)
{
    pugi::xml_document doc;
    parseXml(part(QString::fromLatin1(contentTypesPart)), doc);
    pugi::xml_node root = documentRoot(doc, "Types", contentTypesNs);
    const QByteArray ext = extension.toUtf8();
    for (pugi::xml_node d : root.children("Default"))
        if (QString::fromUtf8(d.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
            return; // an extension has one type
    // Defaults come before overrides, as office programs write them.
    pugi::xml_node before = root.child("Override");
    pugi::xml_node node = before ? root.insert_child_before("Default", before) : root.append_child("Default");
    node.append_attribute("Extension") = ext.constData();
    node.append_attribute("ContentType") = contentType.toUtf8().constData();
    setPart(QString::fromLatin1(contentTypesPart), writeXml(doc));
}

void OoxmlPackage::addOverrideContentType(const QString &partName, const QString &contentType)
{
    pugi::xml_document doc;
    parseXml(part(QString::fromLatin1(contentTypesPart)), doc);
    pugi::xml_node root = documentRoot(doc, "Types", contentTypesNs);
    const QByteArray name = (QLatin1Char('/') + normalName(partName)).toUtf8();
    pugi::xml_node node;
    for (pugi::xml_node o : root.children("Override"))
        if (qstrcmp(o.attribute("PartName").value(), name.constData()) == 0)
            node = o;
    if (!node) {
        node = root.append_child("Override");
        node.append_attribute("PartName") = name.constData();
        node.append_attribute("ContentType");
    }
    node.attribute("ContentType") = contentType.toUtf8().constData();
    setPart(QString::fromLatin1(contentTypesPart), writeXml(doc));
}

QString OoxmlPackage::relsPartName(const QString &sourcePart)
{
    const QString n = normalName(sourcePart);
    const int slash = n.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : n.left(slash + 1);
    return folder + QStringLiteral("_rels/") + n.mid(slash + 1) + QStringLiteral(".rels");
}

QString OoxmlPackage::resolveTarget(const QString &sourcePart, const QString &target)
{
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = normalName(sourcePart).split(QLatin1Char('/'));
        parts.removeLast(); // the source's own name
    }
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

QString OoxmlPackage::addRelationship(const QString &sourcePart, const QString &type, const QString &target)
{
    const QString relsName = relsPartName(sourcePart);
    pugi::xml_document doc;
    parseXml(part(relsName), doc);
    pugi::xml_node root = documentRoot(doc, "Relationships", relationshipsNs);
    QSet<QString> used;
    for (pugi::xml_node r : root.children("Relationship"))
        used.insert(QString::fromUtf8(r.attribute("Id").value()));
    int n = used.size() + 1;
    while (used.contains(QStringLiteral("rId%1").arg(n)))
        ++n;
    const QString id = QStringLiteral("rId%1").arg(n);
    pugi::xml_node node = root.append_child("Relationship");
    node.append_attribute("Id") = id.toUtf8().constData();
    node.append_attribute("Type") = type.toUtf8().constData();
    node.append_attribute("Target") = target.toUtf8().constData();
    if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
        node.append_attribute("TargetMode") = "External";
    setPart(relsName, writeXml(doc));
    return id;
}

QString OoxmlPackage::relationshipTarget(const QString &sourcePart, const QString &rId) const
{
    pugi::xml_document doc;
    if (!parseXml(part(relsPartName(sourcePart)), doc))
        return QString();
    const QByteArray id = rId.toUtf8();
    for (pugi::xml_node r : doc.document_element().children("Relationship")) {
        if (qstrcmp(r.attribute("Id").value(), id.constData()) != 0)
            continue;
        if (qstrcmp(r.attribute("TargetMode").value(), "External") == 0)
            return QString();
        return resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value()));
    }
    return QString();
}

QStringList OoxmlPackage::relationshipTargets(const QString &sourcePart, const QString &type) const
{
    QStringList targets;
    pugi::xml_document doc;
    if (!parseXml(part(relsPartName(sourcePart)), doc))
        return targets;
    const QByteArray t = type.toUtf8();
    for (pugi::xml_node r : doc.document_element().children("Relationship"))
        if (qstrcmp(r.attribute("Type").value(), t.constData()) == 0
            && qstrcmp(r.attribute("TargetMode").value(), "External") != 0)
            targets << resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value()));
    return targets;
}
