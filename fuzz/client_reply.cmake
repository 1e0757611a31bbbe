add_k3_fuzzer(client_reply_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ClientReplyFuzz.cpp
  DEPS k3::data_service k3::json_documents k3::data k3::protocol k3::text)
