#pragma once
//! Records: the JSON forms of every record exchanged with the page and the AI component,
//! their decoders, and the reading of JSON text stored in database columns.
//!
//! This is the module's one public header; the headers it includes are parts of it.
//! Writing: `to_json_text(OrderedJson(record))` (or a list of records) gives the reply
//! text with the record's declared key order; records held as JSON values (`Provider`,
//! `DoodleEntry`, `MasteryEntry`, work summaries and notes on the board) have `*_value`
//! functions giving `Json`, whose keys come out sorted.
//! Reading: `decode_json<T>` (a JSON value; a repeated key keeps its later value) and
//! `decode_stored_json<T>` (stored column text; keys in text order, a repeated key fails),
//! with the exact failure messages, plus the named decoders of each record family.

#include "records/arguments.hpp"
#include "records/assignment.hpp"
#include "records/catalogue.hpp"
#include "records/decode.hpp"
#include "records/errors.hpp"
#include "records/expected.hpp"
#include "records/json_text.hpp"
#include "records/readings.hpp"
#include "records/session.hpp"
