# k3_check_init_url(URL): stops the configuration unless URL is an http:// or https:// address
# with a host, made of printable characters that a C++ string literal takes as they are.
function(k3_check_init_url url)
  if(NOT url MATCHES "^https?://[^/?# ]+([/?][^ ]*)?$" OR url MATCHES "[\"\\\\]" OR NOT url MATCHES "^[!-~]+$")
    message(FATAL_ERROR "K3_INIT_URL must be an http:// or https:// address such as "
      "https://draws.example.com/appinit.php, not '${url}'")
  endif()
endfunction()
