# The public key of the publisher's release signatures, built into the updater: the updater
# installs only a program whose signature checks out against it.  K3_RELEASE_PUBLIC_KEY names
# an ECDSA P-256 public key in a PEM file (`k3sign keygen` makes a pair).  The default is the
# tests' key, whose private half lies in the repository for anyone to sign with: a build for
# users must name the publisher's own (scripts/release.sh refuses to pack one without).
set(K3_TEST_RELEASE_PUBLIC_KEY ${PROJECT_SOURCE_DIR}/tests/fixtures/release-signing/TEST-ONLY-release-public.pem)
set(K3_RELEASE_PUBLIC_KEY ${K3_TEST_RELEASE_PUBLIC_KEY} CACHE FILEPATH
  "PEM file of the ECDSA P-256 public key whose signatures the updater accepts (default: the tests' key)")

# The private key the tests sign releases with: the tests' own, when the build trusts it;
# empty otherwise (the tests that need it are skipped).
set(K3_TESTS_SIGNING_KEY "")
get_filename_component(k3_chosen_key ${K3_RELEASE_PUBLIC_KEY} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
if(EXISTS ${k3_chosen_key})
  file(READ ${k3_chosen_key} k3_chosen)
  file(READ ${K3_TEST_RELEASE_PUBLIC_KEY} k3_test)
  if(k3_chosen STREQUAL k3_test)
    set(K3_TESTS_SIGNING_KEY ${PROJECT_SOURCE_DIR}/tests/fixtures/release-signing/TEST-ONLY-release-private.pem)
  endif()
endif()

# k3_release_public_key_source(OUTPUT): writes a source file that defines releasePublicKey()
# with the key's point.  OpenSSL reads the PEM; the key must be a P-256 one.
function(k3_release_public_key_source output)
  find_program(K3_OPENSSL openssl REQUIRED)
  get_filename_component(key ${K3_RELEASE_PUBLIC_KEY} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  set(der ${CMAKE_CURRENT_BINARY_DIR}/release-public-key.der)
  execute_process(COMMAND ${K3_OPENSSL} pkey -pubin -in ${key} -outform DER -out ${der}
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "K3_RELEASE_PUBLIC_KEY: ${key} is no PEM public key (openssl: ${error})")
  endif()
  file(READ ${der} hex HEX)
  # The SubjectPublicKeyInfo of an uncompressed P-256 point, up to the point's X and Y.
  set(prefix 3059301306072a8648ce3d020106082a8648ce3d03010703420004)
  string(LENGTH "${hex}" length)
  string(FIND "${hex}" "${prefix}" at)
  if(NOT length EQUAL 182 OR NOT at EQUAL 0)
    message(FATAL_ERROR "K3_RELEASE_PUBLIC_KEY: ${key} is no ECDSA P-256 public key")
  endif()
  string(SUBSTRING "${hex}" 54 128 point)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," K3_RELEASE_PUBLIC_KEY_BYTES "${point}")
  set(K3_RELEASE_PUBLIC_KEY_FILE ${key})
  configure_file(${PROJECT_SOURCE_DIR}/updater/ReleasePublicKey.cpp.in ${output} @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${key})
  if(K3_TESTS_SIGNING_KEY)
    message(STATUS "Release signatures: the TESTS' key (K3_RELEASE_PUBLIC_KEY); anyone can sign updates for this build")
  else()
    message(STATUS "Release signatures: ${key}")
  endif()
endfunction()
