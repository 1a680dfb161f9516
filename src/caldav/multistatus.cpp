/*
 * Turns a WebDAV multistatus body into one DavResponse per href with a single forward pass of a
 * QXmlStreamReader. parseMultistatus walks the top level and hands the same reader down to
 * readPropstat and readProperty. Each helper must leave it on the end tag of the element it was
 * given, or the caller's loop loses its place among the siblings. Broken XML surfaces only once
 * the loops have stopped, so the error is checked last.
 */
#include "multistatus.h"

#include <QXmlStreamReader>

namespace caldav {

namespace {

bool is(const QXmlStreamReader &xml, const QString &ns, QLatin1String local)
{
    return xml.namespaceUri() == ns && xml.name() == local;
}

// Reads the property element the reader stands on, up to its end.
Property readProperty(QXmlStreamReader &xml)
{
    Property prop;
    // Counts the open elements, the property itself included: for <prop><a/></prop> it goes 1, 2,
    // 1, 0 and the loop ends on the property's end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            prop.children << qualified(xml.namespaceUri().toString(), xml.name().toString());
            if (is(xml, davNs, QLatin1String("href"))) {
                const QString href = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                prop.hrefs << href;
                prop.text += href;
                // readElementText has already consumed the end tag, so the EndElement case will
                // not see it; without this the loop would run on into the following siblings.
                --depth;
            } else if (is(xml, caldavNs, QLatin1String("comp"))) {
                prop.compNames << xml.attributes().value(QLatin1String("name")).toString().toUpper();
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            prop.text += xml.text();
            break;
        default:
            break;
        }
    }
    return prop;
}

void readPropstat(QXmlStreamReader &xml, DavResponse &response)
{
    // The status may come after the prop element, so the properties wait here until the whole
    // propstat is read.
    QList<std::pair<QString, Property>> props;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (is(xml, davNs, QLatin1String("prop"))) {
            while (xml.readNextStartElement()) {
                const QString key = qualified(xml.namespaceUri().toString(), xml.name().toString());
                props.append({key, readProperty(xml)});
            }
        } else if (is(xml, davNs, QLatin1String("status"))) {
            status = statusOf(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    for (auto &[key, prop] : props) {
        prop.text = prop.text.trimmed();
        prop.status = status;
        // A key that comes again, in this propstat or a later one of the same response, replaces
        // the earlier entry, status included.
        response.properties.insert(key, prop);
    }
}

} // namespace

int statusOf(const QString &line)
{
    // "HTTP/1.1 200 OK"
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    if (words.size() < 2 || !words[0].startsWith(QLatin1String("HTTP/")))
        return 0;
    bool ok = false;
    const int code = words[1].toInt(&ok);
    // "HTTP/1.1 404 Not Found" gives 404; "HTTP/1.1 abc" and "HTTP/1.1 600" give 0.
    return ok && code >= 100 && code < 600 ? code : 0;
}

Multistatus parseMultistatus(const QByteArray &body)
{
    Multistatus result;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !is(xml, davNs, QLatin1String("multistatus"))) {
        result.error = xml.hasError() ? QStringLiteral("the answer is no XML: %1").arg(xml.errorString())
                                      : QStringLiteral("the answer is no multistatus");
        return result;
    }
    while (xml.readNextStartElement()) {
        if (is(xml, davNs, QLatin1String("sync-token"))) {
            result.syncToken = xml.readElementText().trimmed();
            continue;
        }
        if (!is(xml, davNs, QLatin1String("response"))) {
            xml.skipCurrentElement();
            continue;
        }
        DavResponse response;
        QStringList hrefs;
        while (xml.readNextStartElement()) {
            if (is(xml, davNs, QLatin1String("href"))) {
                hrefs << xml.readElementText().trimmed();
            } else if (is(xml, davNs, QLatin1String("status"))) {
                response.status = statusOf(xml.readElementText());
            } else if (is(xml, davNs, QLatin1String("propstat"))) {
                readPropstat(xml, response);
            } else if (is(xml, davNs, QLatin1String("error"))) {
                const Property error = readProperty(xml);
                // Holds nested elements at any depth, not just the direct children of the error.
                response.errors = error.children;
            } else {
                xml.skipCurrentElement();
            }
        }
        // A response of a status alone may name several resources.
        for (const QString &href : hrefs) {
            // The same status, properties and errors are copied to each href; a response without
            // an href adds nothing.
            response.href = href;
            result.responses << response;
        }
    }
    // readNextStartElement returns false both at an end tag and on an error, so a body cut off
    // midway also gets here. Its responses are dropped, lest a partial list pass for a whole one.
    if (xml.hasError()) {
        result.responses.clear();
        result.error = QStringLiteral("the answer is broken XML: %1").arg(xml.errorString());
    }
    return result;
}

} // namespace caldav
