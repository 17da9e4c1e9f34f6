// The browser's HTTP requests (platform/net/HttpClientFetch.cpp): one fetch() per request, with
// the program's method, content type and body, ended by an AbortController after the client's
// time-out. The outcome goes back through the program's truss_http_reply (room for it in the
// program's memory: the message's bytes, then the reply's) and truss_http_done; a status of 0
// means there was no reply, and the message says why.
mergeInto(LibraryManager.library, {
  truss_http_send: function (transfer, post, url, contentType, body, bodyLength, timeoutMs) {
    var init = { method: post ? 'POST' : 'GET', signal: null };
    if (post) {
      init.headers = { 'Content-Type': UTF8ToString(contentType) };
      // A copy: the program's memory may move while the request runs.
      init.body = HEAPU8.slice(body, body + bodyLength);
    }
    var abort = new AbortController();
    init.signal = abort.signal;
    var timedOut = false;
    var timer = setTimeout(function () {
      timedOut = true;
      abort.abort();
    }, timeoutMs);
    var finish = function (status, message, bytes) {
      clearTimeout(timer);
      var text = new TextEncoder().encode(message);
      var at = _truss_http_reply(transfer, text.length, bytes.length);
      if (at) {
        HEAPU8.set(text, at);
        HEAPU8.set(bytes, at + text.length);
      }
      _truss_http_done(transfer, status);
    };
    fetch(UTF8ToString(url), init).then(function (response) {
      return response.arrayBuffer().then(function (data) {
        return [response.status, response.statusText, new Uint8Array(data)];
      });
    }).then(function (reply) {
      finish(reply[0], reply[1], reply[2]);
    }, function () {
      finish(0, timedOut ? 'the request timed out (no reply within ' + timeoutMs / 1000 + ' s)' : '',
        new Uint8Array(0));
    });
  },
});
