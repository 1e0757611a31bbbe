# The draw service's parsers one by one: fast targets that call nothing else.
if(TARGET k3::service)
  add_k3_fuzzer(http_request_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/HttpRequestFuzz.cpp DEPS k3::service)
  add_k3_fuzzer(draw_csv_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DrawCsvFuzz.cpp DEPS k3::service)
endif()
