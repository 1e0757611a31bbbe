# The draw service's request path: raw HTTP bytes into the parser and router, POST bodies
# (raw or enciphered) into the protocol handler.
if(TARGET k3::service)
  add_k3_fuzzer(service_request_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ServiceRequestFuzz.cpp DEPS k3::service)
  # Not a fuzz target: writes its seeds with calls under its own key (fuzz/capture-seeds.sh runs it).
  add_executable(service_request_seeds ${CMAKE_CURRENT_SOURCE_DIR}/ServiceRequestSeeds.cpp)
  target_link_libraries(service_request_seeds PRIVATE k3::service)
endif()
