# Not a fuzz target: the real client's calls, run against k3drawd to record seed traffic.
if(TARGET k3drawd)
  add_executable(seed_capture ${CMAKE_CURRENT_SOURCE_DIR}/SeedCapture.cpp)
  target_link_libraries(seed_capture PRIVATE k3::data_service k3::platform_posix)
endif()
