# The draw data service: everything testable in k3::service, and the k3drawd program.
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PostgreSQL REQUIRED)

add_k3_library(service
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServeConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draws/BeijingTime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draws/Draw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draws/DrawFeed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draws/DrawSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draws/IssueSchedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http/HttpMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http/HttpRequestParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http/HttpServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http/TrustedProxies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protocol/CallKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protocol/KeySecretFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protocol/ProtocolHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protocol/ReplyJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/DrawCsv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/DrawStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/FeederLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/PostgresDrawStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store/SqliteDrawStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trend/ScoreboardTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trend/TrendCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trend/TrendCharts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trend/TrendPage.cpp
  DEPS k3::protocol k3::json k3::plan k3::settings k3::platform k3::text k3::updater_logic k3::release_crypto
    SQLite::SQLite3 PostgreSQL::PostgreSQL OpenSSL::Crypto Threads::Threads)

add_executable(k3drawd ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(k3drawd PRIVATE k3::service)
k3_warnings(k3drawd)
