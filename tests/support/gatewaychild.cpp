// A second process for the gateway tests: it does what the payment window
// does for one request (the request's trace written, the request sent) and
// then waits for an answer until it is killed, as a run killed with a
// request out would be.
//
//   gatewaychild <sale number>
//
// The program folder and the gateway come from PALVEX_HOME and the
// PALVEX_GATEWAY_* variables, as in the program.
#include "gateway/gatewayclient.h"
#include "gateway/gatewaytext.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: gatewaychild <sale number>\n");
        return 2;
    }
    const QString body = QStringLiteral("<xml> <auth_code><![CDATA[134567890123456789]]></auth_code>"
                                        "<out_trade_no><![CDATA[%1]]></out_trade_no></xml>")
                             .arg(args[0]);
    const Gateway::TraceFile trace(args[0] + QStringLiteral(".xml"), body);
    Gateway::Call call(Gateway::endpoint(), body.toUtf8());
    QObject::connect(&call, &Gateway::Call::finished, &app, [] { QCoreApplication::exit(1); });
    call.start();
    return app.exec();
}
