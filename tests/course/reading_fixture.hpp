#pragma once
// A course on disk with catalogue rows, the scripted AI component signed in, and the
// model-backed bodies run on a worker pool as the program runs them.

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/link_fixture.hpp"
#include "course/course.hpp"
#include "support/course_fixture.hpp"
#include "support/db_fixture.hpp"
#include "support/standin.hpp"

namespace ardel::testing {

class CourseAiTest : public ::testing::Test {
 protected:
  TempHome home;
  db::Database database = open_fresh(home);
  std::filesystem::path folder = home.root() / "Calculus";
  std::int64_t course_id = 0;
  Workers workers;

  template <class Work>
  auto run_sql(Work&& work) {
    auto guard = database.lock();
    return work(guard.connection());
  }

  CourseAiTest() {
    std::filesystem::create_directories(folder);
    course_id = run_sql([&](db::Connection& sql) {
      sql.execute("INSERT INTO courses (name, folder) VALUES ('calc folder', ?1)", folder.string());
      return sql.last_insert_rowid();
    });
  }

  //! The AI link to a stand-in answering from `rules`, signed in unless told otherwise.
  std::unique_ptr<AiProcess> link(const std::vector<Json>& rules, bool signed_in = true) {
    standin_ = std::make_unique<StandIn>(home, Json{{"rules", Json(rules)}});
    auto ai = std::make_unique<AiProcess>(standin_options());
    if (signed_in) {
      EXPECT_TRUE(save_session_key(ai->credentials(), kSessionUser, "token-1"));
    }
    return ai;
  }
  const StandIn& standin() const { return *standin_; }
  //! The requests of one method the stand-in received, in order.
  std::vector<Json> requests(std::string_view method) const {
    std::vector<Json> found;
    for (const Json& request : standin_->requests())
      if (request.value("method", "") == method) found.push_back(request["params"]);
    return found;
  }

  //! Writes a file into the course folder and catalogues it.
  std::int64_t add_file(const std::string& rel_path, const std::string& text, bool syllabus = false) {
    const auto path = folder / rel_path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    const auto slash = rel_path.find('/');
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string().substr(path.extension().empty() ? 0 : 1);
    return run_sql([&](db::Connection& sql) {
      std::optional<std::int64_t> assignment;
      if (slash != std::string::npos) {
        const std::string assignment_folder = rel_path.substr(0, slash);
        sql.execute("INSERT OR IGNORE INTO assignments (course_id, name, folder) VALUES (?1, ?2, ?2)", course_id,
                    assignment_folder);
        assignment = sql.query_value<std::int64_t>(
            "SELECT id FROM assignments WHERE course_id = ?1 AND folder = ?2", course_id, assignment_folder);
      }
      sql.execute(
          "INSERT INTO files (course_id, assignment_id, rel_path, name, ext, kind, size, modified,"
          " is_syllabus) VALUES (?1, ?2, ?3, ?4, ?5, 'text', ?6, ?7, ?8)",
          course_id, assignment, rel_path, name, ext, static_cast<std::int64_t>(text.size()),
          static_cast<std::int64_t>(next_modified_++), syllabus);
      return sql.last_insert_rowid();
    });
  }
  //! Changes a catalogued file's text and its modification time, as a rescan would.
  void rewrite_file(const std::string& rel_path, const std::string& text) {
    std::ofstream(folder / rel_path) << text;
    run_sql([&](db::Connection& sql) {
      return sql.execute("UPDATE files SET modified = ?1 WHERE rel_path = ?2",
                         static_cast<std::int64_t>(next_modified_++), rel_path);
    });
  }
  std::int64_t assignment_id(const std::string& assignment_folder) {
    return run_sql([&](db::Connection& sql) {
      return sql.query_value<std::int64_t>("SELECT id FROM assignments WHERE folder = ?1", assignment_folder);
    });
  }
  //! (route, purpose) of every model_calls row, in order.
  std::vector<std::string> ledger() {
    return run_sql([&](db::Connection& sql) {
      std::vector<std::string> rows;
      db::Statement statement = sql.prepare("SELECT route || '/' || purpose FROM model_calls ORDER BY id");
      while (statement.step()) rows.push_back(statement.get<std::string>(0));
      return rows;
    });
  }
  CourseModel model() {
    return run_sql([&](db::Connection& sql) { return course::course_overview(sql, course_id); });
  }

 private:
  std::unique_ptr<StandIn> standin_;
  std::int64_t next_modified_ = 1'700'000'000;
};

//! Collects read-progress payloads from whichever thread emits them.
class ProgressLog {
 public:
  course::ProgressSink sink() {
    return [this](const ReadProgress& progress) {
      std::lock_guard lock(mutex_);
      lines_.push_back(progress.label + " " + std::to_string(progress.done) + "/" +
                       std::to_string(progress.total));
    };
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace ardel::testing
