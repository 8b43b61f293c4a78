#pragma once
// Decides which requests a page may make: a stored part only files of its own folder (its
// rewritten images), never the network; a web page only http and https.

#include "printing/htmlprinter/PageAddress.h"

#include <QWebEngineUrlRequestInterceptor>

class RequestGate : public QWebEngineUrlRequestInterceptor {
public:
    explicit RequestGate(const PageAddress& address, QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    [[nodiscard]] bool Allows(const QUrl& url) const;
    int BlockedCount() const { return blocked_; }

private:
    PageAddress::Kind kind_;
    QString folder_;
    int blocked_ = 0;
};
