#pragma once
// Shortest round-trip text of a 64-bit real, in the two forms the system writes.

#include <string>

namespace ardel::records {

// JSON form: "2.0", "0.1", "1e16", "1.5e-7"; a value that is not finite is "null".
void append_json_real(std::string& out, double value);

// Positional form used in decoding messages: "1000.0", "0.0000001", never an exponent.
void append_plain_real(std::string& out, double value);

}  // namespace ardel::records
