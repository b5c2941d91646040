// A network printer for the bench: listens on a port of 127.0.0.1, says it
// on its standard output, and takes every connection's bytes and drops
// them, saying how many on a line of its own once each connection has
// ended.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

int main() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 1;
  printf("%d\n", ntohs(address.sin_port));
  fflush(stdout);
  static char buffer[1 << 20];
  for (;;) {
    int peer = accept(listener, nullptr, nullptr);
    if (peer < 0) continue;
    long long total = 0;
    for (ssize_t got; (got = read(peer, buffer, sizeof buffer)) > 0;)
      total += got;
    close(peer);
    printf("%lld\n", total);
    fflush(stdout);
  }
}
