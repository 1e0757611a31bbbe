add_k3_fuzzer(http_reply_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/HttpReplyFuzz.cpp
  DEPS k3::platform_http)
