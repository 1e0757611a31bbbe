#pragma once
// How each connection's requests reach the draw service: a request is answered from the draws
// as they were when it arrived (the snapshot this connection holds), at the wall clock's time.
#include "service/DrawService.h"
#include "service/draws/DrawSnapshot.h"
#include "service/http/HttpServer.h"
#include "service/UnixClock.h"

namespace k3::drawd {

class DrawRequestHandler : public RequestHandler {
 public:
  DrawRequestHandler(DrawService& service, const DrawBoard& board) : service_(service), reader_(board) {}
  HttpResponse respond(const HttpRequest& request, const Peer& peer) override {
    return service_.respond(request, peer, reader_.get(), unixNow());
  }
  HttpResponse rejectMalformed(const HttpParseResult& parse) override { return service_.rejectMalformed(parse); }
  HttpResponse timedOut() override { return service_.timedOut(); }

 private:
  DrawService& service_;
  SnapshotReader reader_;
};

}  // namespace k3::drawd
