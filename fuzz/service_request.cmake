# The draw service's request path: raw HTTP bytes into the parser and router, POST bodies
# (raw or enciphered) into the protocol handler.
if(TARGET k3::service)
  add_k3_fuzzer(service_request_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ServiceRequestFuzz.cpp DEPS k3::service)
endif()
