// The test's own servers on the loopback: the http server that serves the
// page as a school's site may, and, for a browser that must be given one,
// a proxy that refuses everything.
import http from "node:http";
import net from "node:net";

// The page over http from 127.0.0.1, on a port that is free: at each path
// of `policies` (a Map) with its Content-Security-Policy; nothing else is
// there. Every path asked for is kept.
export function serve(body, policies) {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    if (!policies.has(request.url)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8",
      "Content-Security-Policy": policies.get(request.url) }).end(body);
  });
  return new Promise((resolve, reject) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, requests,
      url: `http://127.0.0.1:${server.address().port}` })).on("error", reject);
  });
}

// A proxy on the loopback that refuses every request, and notes the
// address asked for ("GET http://host/path" or "CONNECT host:443").
export function refusingProxy(requests) {
  return new Promise((resolve, reject) => {
    const server = net.createServer((socket) => {
      let head = "";
      socket.on("data", (data) => {
        head += data.toString("latin1");
        if (!head.includes("\r\n"))
          return;
        requests.push(head.split("\r\n")[0].split(" ")[1]);
        socket.end("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      });
      socket.on("error", () => {});
    });
    server.listen(0, "127.0.0.1", () => resolve(server)).on("error", reject);
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    }).on("error", reject);
  });
}
