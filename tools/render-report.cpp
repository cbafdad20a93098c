// Renders a report template with data from a JSON file to PDF, for looking
// at templates without the program: render-report <template> <data.json> <out.pdf>
//
// <template> is a template file, or a template name ("spxs", "spxs.fr3")
// looked up in report/ of the program folder (PALVEX_HOME). The data file:
//   {
//     "variables": {"comName": "...", "jhDate": "2026-12-12"},
//     "moneyDecimals": 2, "qtyDecimals": 2,
//     "datasets": [
//       {"name": "frxDBDataset1", "columns": ["g_name", "jh_sl"],
//        "rows": [["可乐", 2], {"g_name": "雪碧", "jh_sl": 1}]}
//     ]
//   }
// Rows are arrays in column order or objects by column name; JSON numbers
// are numbers, strings are texts, null is empty.

#include "report.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant valueOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: return value.toDouble();
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? 1 : 0;
    default: return {};
    }
}

Report::Inputs readInputs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Report::ReportError(u"数据文件无法读取："_s + path + u"（"_s + file.errorString() + u"）"_s);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        throw Report::ReportError(u"数据文件格式错误："_s + path + u"（"_s + error.errorString() + u"）"_s);
    const QJsonObject root = json.object();

    Report::Inputs inputs;
    inputs.moneyDecimals = root.value(u"moneyDecimals"_s).toInt(inputs.moneyDecimals);
    inputs.qtyDecimals = root.value(u"qtyDecimals"_s).toInt(inputs.qtyDecimals);
    const QJsonObject variables = root.value(u"variables"_s).toObject();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        inputs.variables.insert(it.key(), it.value().isString() ? it.value().toString()
                                                                : valueOf(it.value()).toString());
    for (const QJsonValue &d : root.value(u"datasets"_s).toArray()) {
        const QJsonObject object = d.toObject();
        Report::Dataset dataset;
        dataset.name = object.value(u"name"_s).toString();
        for (const QJsonValue &c : object.value(u"columns"_s).toArray())
            dataset.columns.append(c.toString());
        for (const QJsonValue &r : object.value(u"rows"_s).toArray()) {
            QVariantList row;
            if (r.isArray()) {
                for (const QJsonValue &v : r.toArray())
                    row.append(valueOf(v));
            } else {
                const QJsonObject byName = r.toObject();
                for (const QString &column : dataset.columns)
                    row.append(valueOf(byName.value(column)));
            }
            dataset.rows.append(row);
        }
        inputs.datasets.append(dataset);
    }
    return inputs;
}

} // namespace

int main(int argc, char *argv[])
{
    // A command-line tool: no window, so no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: render-report <template name or path> <data.json> <out.pdf>\n");
        return 2;
    }
    try {
        const QString path = QFileInfo(args.at(1)).isFile() ? args.at(1) : Report::templatePath(args.at(1));
        const Report::Template report = Report::loadTemplate(path);
        const Report::Document document = Report::render(report, readInputs(args.at(2)));
        Report::exportPdf(document, args.at(3));
        std::printf("%s: %lld page(s)\n", qPrintable(args.at(3)), static_cast<long long>(document.pages.size()));
    } catch (const Report::ReportError &e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
