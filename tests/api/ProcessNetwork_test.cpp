// The HTTP clients end before the application object: each runs a worker thread once it has
// sent, and a worker still running while the application object is destroyed can crash the
// process as it exits. Ending them deletes every client made, and a request through a client
// that has ended fails as cancelled instead of touching a deleted client.
#include "api/ApiClient.h"
#include "api/ProcessNetwork.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(ProcessNetwork, EndingDeletesEveryClientAndLaterRequestsAreCancelled)
{
    TestHttpServer server;
    server.handler = [](const SeenRequest&) { return Answer::json("{}"); };
    ApiBaseOptions options;
    options.baseUrl = server.origin();
    ApiClient client({}, options);
    // A request first, so that the client's worker thread is running when it ends.
    ASSERT_TRUE(await(client.fetch(client.newRequest("GET", u"/before"_s))));
    QPointer<QNetworkAccessManager> other = newProcessNetwork();
    ASSERT_FALSE(other.isNull());

    endProcessNetworks();

    EXPECT_TRUE(other.isNull());
    const auto after = await(client.fetch(client.newRequest("GET", u"/after"_s)));
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().kind, HttpErrorKind::cancel);
    // A client made afterwards works as before.
    ApiClient later({}, options);
    EXPECT_TRUE(await(later.fetch(later.newRequest("GET", u"/later"_s))));
}

}  // namespace
