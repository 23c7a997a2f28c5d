# Sourced by the scripts that start the program against a local stand-in service.
# write_standin_config BASE FILE: the program's service configuration, every endpoint under BASE.
write_standin_config() {
  cat > "$2" <<JSON
{
  "apiBaseUrl": "$1",
  "webAppUrl": "$1",
  "userPoolEndpoint": "$1/cognito-idp",
  "identityEndpoint": "$1/cognito-identity",
  "hostedUiDomain": "$1/hosted-ui",
  "s3Endpoint": "$1/s3"
}
JSON
}
