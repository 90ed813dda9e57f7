// Keeps the page in step with the results: polls the page's small JSON document and redraws.
// An unchanged result answers 304, which costs the program almost nothing. Texts from the
// results are set as text, never as markup.
(function () {
  "use strict";
  var body = document.body;
  var jsonPath = body.getAttribute("data-json");
  if (!jsonPath) return;
  var kind = body.getAttribute("data-kind");
  var etag = null;
  var version = body.getAttribute("data-version");
  var state = document.getElementById("state");
  var pollMs = 3000;
  var display = { classes: [], index: 0, waiting: "", seconds: 20 };

  function setText(id, text) {
    var el = document.getElementById(id);
    if (el) el.textContent = text;
  }

  function fillRows(rows) {
    var table = document.getElementById("rows");
    if (!table) return;
    var cols = table.getAttribute("data-cols").split(",");
    var tbody = document.createElement("tbody");
    for (var i = 0; i < rows.length; i++) {
      var tr = document.createElement("tr");
      for (var c = 0; c < cols.length; c++) {
        var td = document.createElement("td");
        td.className = cols[c];
        td.textContent = rows[i][cols[c]] || "";
        tr.appendChild(td);
      }
      tbody.appendChild(tr);
    }
    table.replaceChild(tbody, table.tBodies[0]);
  }

  function showDisplayClass() {
    var list = display.classes;
    if (!list.length) {
      setText("title", display.waiting);
      fillRows([]);
      return;
    }
    if (display.index >= list.length) display.index = 0;
    setText("title", list[display.index].title);
    fillRows(list[display.index].rows);
  }

  function apply(data) {
    version = data.version;
    if (kind === "list") {
      setText("title", data.title);
      setText("count", data.count);
      fillRows(data.rows);
    } else if (kind === "index") {
      for (var id in data.counts) setText(id, String(data.counts[id]));
    } else if (kind === "display") {
      display.classes = data.classes;
      display.waiting = data.waiting;
      if (!display.started) { display.started = true; showDisplayClass(); }
    }
  }

  function poll() {
    var req = new XMLHttpRequest();
    req.open("GET", jsonPath, true);
    if (etag) req.setRequestHeader("If-None-Match", etag);
    req.onload = function () {
      if (req.status === 200) {
        etag = req.getResponseHeader("ETag");
        var data = JSON.parse(req.responseText);
        if (data.version !== version || kind === "display") apply(data);
      }
      if (state) { state.className = "state"; state.textContent = "Uppdateras automatiskt"; }
      setTimeout(poll, pollMs);
    };
    req.onerror = function () {
      if (state) { state.className = "state stale"; state.textContent = "Ingen kontakt – visar senaste resultat"; }
      setTimeout(poll, pollMs);
    };
    req.send();
  }

  if (kind === "display") {
    var m = /[?&]sek=(\d+)/.exec(window.location.search);
    if (m) display.seconds = Math.min(60, Math.max(1, parseInt(m[1], 10)));
    setInterval(function () {
      display.index++;
      showDisplayClass();
    }, display.seconds * 1000);
  }
  poll();
})();
