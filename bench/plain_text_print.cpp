// Prints how Ardel reads plain-text files, for bench/text_fidelity.py, and beside it how
// uchardet alone reads each (its answer on the whole file, decoded by ICU). For each file named:
// a line "<encoding>\t<sure|unsure>\t<note|-> \t<uchardet's answer>\t<n>\t<m>", then n bytes of
// the document text and m bytes of uchardet's text.

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>

#include "files/files.hpp"

namespace {

std::string uchardet_answer(const std::string& bytes) {
  std::unique_ptr<uchardet, void (*)(uchardet*)> detector(uchardet_new(), uchardet_delete);
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  return uchardet_get_charset(detector.get());
}

// The bytes in `encoding` by ICU, normalised as Ardel's texts are; empty when ICU knows no
// such converter.
std::string read_as(const std::string& bytes, const std::string& encoding) {
  if (encoding.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::string out(bytes.size() * 4 + 16, '\0');
  const std::int32_t length =
      ucnv_convert("UTF-8", encoding.c_str(), out.data(), static_cast<std::int32_t>(out.size()), bytes.data(),
                   static_cast<std::int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return ardel::normalize_document_text(out).text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: plain_text_print <file>...\n";
    return 2;
  }
  for (int index = 1; index < argc; ++index) {
    const std::filesystem::path path(argv[index]);
    const ardel::DocumentText text = ardel::read_document_text(path, "txt");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The encoding is the decoder's own answer for the same bytes.
    const ardel::DecodedText decoded = ardel::decode_plain_text(bytes);
    const std::string answer = uchardet_answer(bytes);
    const std::string alone = read_as(bytes, answer);
    std::cout << decoded.encoding << "\t" << (decoded.reading == ardel::Reading::Sure ? "sure" : "unsure") << "\t"
              << (text.note ? "note" : "-") << "\t" << (answer.empty() ? "-" : answer) << "\t" << text.text.size()
              << "\t" << alone.size() << "\n"
              << text.text << alone;
  }
  return 0;
}
