# The client's parsers one by one: the cipher layers, the JSON reader and the draw formats.
add_k3_fuzzer(envelope_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EnvelopeFuzz.cpp DEPS k3::protocol)
add_k3_fuzzer(json_reply_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/JsonReplyFuzz.cpp DEPS k3::json_documents)
add_k3_fuzzer(draw_formats_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DrawFormatsFuzz.cpp DEPS k3::data)
