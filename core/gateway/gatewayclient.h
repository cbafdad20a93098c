#pragma once

#include <QByteArray>
#include <QString>

// The HTTPS client of the scan-code payment gateway. The gateway's address
// is configuration, never typed by the cashier: data/gateway.ini in the
// program folder holds
//
//   url=https://pay.example.com[:port]     (scheme and host, no path)
//   cafile=/path/to/extra-ca.pem           (optional: CAs to trust besides
//                                           the system's)
//   timeout_ms=90000                       (optional)
//
// and the environment variables PALVEX_GATEWAY_URL, PALVEX_GATEWAY_CAFILE and
// PALVEX_GATEWAY_TIMEOUT_MS override each key. Requests go to url +
// "/pay/gateway" with the certificate verified; redirects are not followed,
// so a reply never comes from a host the configuration did not name.
namespace Gateway {

struct Endpoint
{
    QString url;       // "https://host[:port]"
    QString caFile;    // PEM file of extra trusted CAs; "" none
    int timeoutMs = 90000;
};

// The configured endpoint (the ini, then the environment).
Endpoint endpoint();

// The request's address: url + "/pay/gateway". Sets *errorText (and returns
// "") when the url is missing, is not https or carries a path, query or
// user name.
QString gatewayAddress(const Endpoint &endpoint, QString *errorText);

struct PostResult
{
    QByteArray reply;   // the response body; empty on an error
    QString errorText;  // "" when the gateway answered with a 2xx status
};

// Posts the bytes as "text/xml; charset=UTF-8" and waits for the answer in
// a nested event loop (the caller keeps its window idle meanwhile). A bad
// endpoint, an unreadable CA file, a TLS or network failure, no answer
// within the time-out and a status other than 2xx come back as an error
// text; nothing throws.
PostResult post(const Endpoint &endpoint, const QByteArray &body);

} // namespace Gateway
