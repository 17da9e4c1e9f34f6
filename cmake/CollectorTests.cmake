# The application's tests (app_tests), in three groups:
#  - most run as they are;
#  - those on PostgreSQL ("PostgreSQL" in their names) need the cluster that the fixture
#    "postgres" starts in the build folder (scripts/postgres-test.sh) and stops after them;
#  - the collector's load test (CollectorLoad.*) runs alone, labelled "load" (ctest -L load).
set(TRUSS_POSTGRES_TEST_DIR "${CMAKE_BINARY_DIR}/postgres-test")
target_compile_definitions(app_tests PRIVATE TRUSS_POSTGRES_TEST_DIR="${TRUSS_POSTGRES_TEST_DIR}")

gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-*PostgreSQL*:CollectorLoad.*")
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "*PostgreSQL*-CollectorLoad.*"
  PROPERTIES FIXTURES_REQUIRED postgres ENVIRONMENT "TRUSS_POSTGRES_TEST_DIR=${TRUSS_POSTGRES_TEST_DIR}")

add_test(NAME PostgresForTests.Start
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/postgres-test.sh" start "${TRUSS_POSTGRES_TEST_DIR}")
set_tests_properties(PostgresForTests.Start PROPERTIES FIXTURES_SETUP postgres TIMEOUT 120)
add_test(NAME PostgresForTests.Stop
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/postgres-test.sh" stop "${TRUSS_POSTGRES_TEST_DIR}")
set_tests_properties(PostgresForTests.Stop PROPERTIES FIXTURES_CLEANUP postgres TIMEOUT 120)

# 20 client processes at 200 hits a second for 30 seconds; alone, so that other tests do not
# share its cores.
add_test(NAME CollectorLoad.TwentyClientsAt200HitsPerSecond
  COMMAND app_tests --gtest_filter=CollectorLoad.*)
set_tests_properties(CollectorLoad.TwentyClientsAt200HitsPerSecond PROPERTIES
  LABELS load TIMEOUT 180 RUN_SERIAL TRUE)
