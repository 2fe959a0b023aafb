// The supported-environments page: what the program runs on and talks to, and the database
// support matrix.
#include "api/reply.h"
#include "api/server.h"
#include "environ/environ.h"
#include "live/support/matrix.h"

namespace ks::api {

void Server::Supported(Call& call) {
  WriteJson(call, 200,
            {{"environment", environ::All()},
             {"databases", live::support::ToJson(live::support::Get())}});
}

}  // namespace ks::api
