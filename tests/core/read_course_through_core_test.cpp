// The whole program's read_course through ardel-invoke and the real AI component, against
// a mock of the maker's service that also serves the model provider's messages API.

#include <fstream>

#include "core/core_fixture.hpp"
#include "invoke/invoke_session.hpp"
#include "support/course_fixture.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {
namespace {

// The whole path is exercised in one run: sign-in, folder import, then a reading whose model call
// lands on the mock. The mock has to be listening before its address is put in the environment.
TEST(ReadCourseThroughCore, SignsInImportsAndReadsTheSyllabus) {
  TempHome home;
  const auto folder = home.home() / "Documents" / "Calculus";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "syllabus.txt")
      << "MATH 101 Calculus. Unit 1: Limits (continuity). Essay due 2026-03-01, 30%.\n";

  const Json syllabus =
      calculus_syllabus("2026-03-01", Json::array({syllabus_unit("Limits", "continuity", "Limits.")}));
  // Any path other than these three gets a 404, so a request to an unexpected address shows up as
  // a failed command.
  MockHttpServer service([&](const MockRequest& request) {
    if (request.path == "/v1/auth/verify") return MockResponse::json({{"token", "tok-e2e"}});
    if (request.path == "/v1/account") return MockResponse::json({{"email", "sam@example.org"}});
    if (request.path == "/v1/messages")
      return MockResponse::json(tool_answer({{"data", syllabus}, {"notes", {"The term is not given."}}}));
    return MockResponse::json({{"error", {{"message", "no such path"}}}}, 404);
  });
  ::setenv("ARDEL_API_URL", service.base_url().c_str(), 1);

  // Created after ARDEL_API_URL is set, because a child process receives its environment when it
  // starts and would miss a later change.
  InvokeSession session({"--ai-component", CoreProcess::executable().string(), "--credential-store", "memory"});
  ASSERT_TRUE(session.started());
  auto signed_in = session.answer(
      session.send({{"cmd", "account_verify"}, {"args", {{"email", "sam@example.org"}, {"code", "123456"}}}}));
  ASSERT_TRUE(signed_in);
  ASSERT_EQ((*signed_in)["ok"], (Json{{"email", "sam@example.org"}})) << signed_in->dump();

  auto imported =
      session.answer(session.send({{"cmd", "import_course"}, {"args", {{"folder", folder.string()}}}}));
  ASSERT_TRUE(imported && imported->contains("ok")) << (imported ? imported->dump() : "no answer");
  // The id comes from the import's own answer, so the reading below does not depend on how rows
  // are numbered.
  const auto course_id = (*imported)["ok"]["course"]["id"].get<std::int64_t>();

  auto report =
      session.answer(session.send({{"cmd", "read_course"}, {"args", {{"courseId", course_id}, {"force", false}}}}),
                     std::chrono::seconds(60));
  ASSERT_TRUE(report) << "no answer to read_course";
  // The folder holds only the syllabus and no subfolder, so no assignment is read. The note is the
  // one the mock put in its tool answer, passed through unchanged.
  EXPECT_EQ((*report)["ok"], (Json{{"units", 1},
                                   {"assessments", 1},
                                   {"assignmentsRead", 0},
                                   {"skipped", 0},
                                   {"problems", Json::array()},
                                   {"notes", {"The term is not given."}}}))
      << report->dump();
  EXPECT_EQ(session.finish(), 0);

  const auto model_requests = service.requests_to("/v1/messages");
  // Asserted before the indexing below, which needs an element to exist.
  ASSERT_EQ(model_requests.size(), 1u);
  // This is the token the mock returned from the verify path, so it proves that signing in
  // supplies the key for model calls.
  EXPECT_EQ(model_requests[0].header("x-api-key"), "tok-e2e");
  const Json body = model_requests[0].json();
  EXPECT_EQ(body["model"], "claude-sonnet-5-5");
  const std::string material = body["messages"][0]["content"][0]["text"];
  EXPECT_NE(material.find("Unit 1: Limits (continuity)"), std::string::npos);
  // The course name equals the name of the imported folder, and it sits in the prompt text as part
  // of a JSON object.
  EXPECT_NE(material.find("\"courseName\":\"Calculus\""), std::string::npos);
}

}  // namespace
}  // namespace ardel::testing
