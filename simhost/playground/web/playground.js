// The playground's page: the plug-in's settings dialog as real controls, built from the state the server
// sends after every action, and the document beside it. Every control sends a user action; the server's
// answer replaces what the page shows, so the page never shows anything the toolkit does not hold.
"use strict";

const page = {
  session: null,     // the session's id
  state: null,       // the last state the server sent
  controls: new Map(),  // item id → the element showing it
  built: false,
  queue: Promise.resolve(),  // actions go to the server one after another
  drag: null,        // {item, point, sent, busy} while a drag button is held
  documentUrl: null,
};

const $ = (id) => document.getElementById(id);

function showNotice(text, kind) {
  $("notice-text").textContent = text;
  $("notice").className = kind || "";
  $("notice").hidden = false;
}

async function request(method, path, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  let data = null;
  try { data = await response.json(); } catch (e) { data = null; }
  return { status: response.status, data };
}

async function startSession() {
  if (page.session) {
    const old = page.session;
    page.session = null;
    request("DELETE", "/api/sessions/" + old).catch(() => {});
  }
  page.built = false;
  page.controls.clear();
  $("client").replaceChildren();
  $("notice").hidden = true;
  $("results").hidden = true;
  $("refusal").textContent = "";
  $("status").textContent = "Starting a session…";
  let reply;
  try {
    reply = await request("POST", "/api/sessions");
  } catch (e) {
    showNotice("The playground's server cannot be reached: is `tesselwright serve` still running?");
    return;
  }
  if (reply.status !== 201 || !reply.data || !reply.data.id) {
    $("status").textContent = "No session";
    showNotice((reply.data && reply.data.error) || "The session could not start.",
               reply.status === 503 ? "info" : "");
    return;
  }
  page.session = reply.data.id;
  show(reply.data);
}

// Sends one action after those before it; the answer is shown whatever it says.
function act(action) {
  page.queue = page.queue.then(() => perform(action));
  return page.queue;
}

async function perform(action) {
  if (!page.session || !page.state || page.state.phase !== "open") return;
  let reply;
  try {
    reply = await request("POST", "/api/sessions/" + page.session + "/actions", action);
  } catch (e) {
    showNotice("The playground's server cannot be reached: is `tesselwright serve` still running?");
    return;
  }
  if (!reply.data) {
    $("refusal").textContent = "The server answered " + reply.status + " without an explanation.";
    return;
  }
  if (reply.data.phase) show(reply.data);
  $("refusal").textContent = reply.data.error || "";
}

// ---- showing a state -------------------------------------------------------------------------------------

function show(state) {
  page.state = state;
  const phase = state.phase;
  $("status").textContent = "Session " + state.id.slice(0, 8) + "… · seed " + state.seed + " · " +
    { open: "the dialog is open", ok: "OK: the filter ran", cancelled: "cancelled", ended: "ended",
      broken: "broken", failed: "failed" }[phase];
  if (state.dialog) showDialog(state.dialog);
  if (state.document) showDocument(state.document);
  showScript(state);
  const closed = phase !== "open";
  for (const element of page.controls.values()) if (closed) element.disabled = true;
  if (phase === "ok") {
    showNotice(state.message || "The filter ran.", "info");
    for (const kind of ["svg", "png", "json"]) {
      const link = $("result-" + kind);
      const url = state.results && state.results[kind];
      link.hidden = !url;
      if (url) link.href = url;
    }
    $("results").hidden = false;
  } else if (phase === "cancelled" || phase === "ended") {
    showNotice(state.message || "The session ended.", "info");
  } else if (phase === "broken" || phase === "failed") {
    showNotice(state.message || "The session failed.");
  }
}

function place(element, bounds) {
  const [left, top, right, bottom] = bounds;
  element.style.left = left + "px";
  element.style.top = top + "px";
  element.style.width = Math.max(0, right - left) + "px";
  element.style.height = Math.max(0, bottom - top) + "px";
}

function decimals(item) {
  return Math.max(0, Math.min(10, item.precision || 0));
}

function build(dialog) {
  const client = $("client");
  client.replaceChildren();
  page.controls.clear();
  for (const item of dialog.items) {
    let element;
    switch (item.kind) {
      case "spin":
        element = document.createElement("input");
        element.type = "number";
        element.step = "any";
        element.addEventListener("change", () => commitSpin(item.id));
        element.addEventListener("keydown", (event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            event.stopPropagation();
            commitSpin(item.id);
          }
        });
        break;
      case "check": {
        element = document.createElement("label");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.addEventListener("change", () => {
          act({ kind: box.checked ? "tick" : "untick", item: item.id });
        });
        element.append(box, document.createElement("span"));
        break;
      }
      case "popup":
        element = document.createElement("select");
        element.addEventListener("change", () => act({ kind: "choose", item: item.id, index: element.selectedIndex }));
        break;
      case "button":
      case "picture":
        element = document.createElement("button");
        element.type = "button";
        if (item.tracked) {
          element.classList.add("tracked");
          element.title = "Hold the mouse button here and move it over the document";
          element.addEventListener("mousedown", (event) => { event.preventDefault(); beginDrag(item.id, element); });
        } else {
          element.addEventListener("click", () => act({ kind: "press", item: item.id }));
        }
        break;
      case "frame":
        element = document.createElement("div");
        element.classList.add("frame");
        break;
      default:
        element = document.createElement("div");
        element.classList.add("static");
    }
    element.dataset.item = item.id;
    element.dataset.kind = item.kind;
    client.append(element);
    page.controls.set(item.id, element);
  }
  page.built = true;
}

function showDialog(dialog) {
  if (!page.built || page.controls.size !== dialog.items.length) build(dialog);
  $("title").textContent = dialog.title;
  $("place").textContent = "at " + dialog.left + ", " + dialog.top;
  const client = $("client");
  client.style.width = dialog.width + "px";
  client.style.height = dialog.height + "px";
  client.style.fontFamily = '"' + dialog.font.family + '", Tahoma, Arial, sans-serif';
  client.style.fontSize = dialog.font.pixels + "px";
  for (const item of dialog.items) {
    const element = page.controls.get(item.id);
    if (!element) continue;
    place(element, item.bounds);
    element.classList.toggle("hidden", !item.visible);
    element.classList.toggle("bold", item.bold);
    element.classList.toggle("italic", item.italic);
    element.classList.toggle("disabled", !item.enabled);
    switch (item.kind) {
      case "spin": {
        element.disabled = !item.enabled;
        element.min = item.min === null ? "" : item.min;
        element.max = item.max === null ? "" : item.max;
        const shown = Number(item.value).toFixed(decimals(item));
        element.dataset.shown = shown;
        if (document.activeElement !== element || element.value === "" || element.dataset.sent === element.value) {
          element.value = shown;
        }
        delete element.dataset.sent;
        element.setAttribute("aria-label", "item " + item.id);
        break;
      }
      case "check": {
        const box = element.firstChild;
        box.checked = item.checked;
        box.disabled = !item.enabled;
        element.lastChild.textContent = item.text;
        break;
      }
      case "popup": {
        const texts = item.entries.map((entry) => entry.text);
        const present = Array.from(element.options).map((option) => option.text);
        if (texts.join("\n") !== present.join("\n")) {
          element.replaceChildren(...texts.map((text) => new Option(text)));
        }
        element.selectedIndex = item.selected;
        element.disabled = !item.enabled;
        element.setAttribute("aria-label", "item " + item.id);
        break;
      }
      case "button":
      case "picture":
        element.textContent = item.text;
        element.disabled = !item.enabled;
        if (!item.text) element.setAttribute("aria-label", "item " + item.id);
        break;
      case "frame":
        break;
      default:
        element.textContent = item.text;
    }
  }
}

function commitSpin(id) {
  const element = page.controls.get(id);
  if (!element || element.value === element.dataset.shown || element.value === element.dataset.sent) return;
  element.dataset.sent = element.value;
  act({ kind: "type", item: id, text: element.value === "" ? element.dataset.shown : element.value });
}

function showDocument(view) {
  const image = $("document");
  const blob = new Blob([view.svg], { type: "image/svg+xml" });
  const url = URL.createObjectURL(blob);
  image.onload = () => { if (page.documentUrl && page.documentUrl !== url) URL.revokeObjectURL(page.documentUrl); page.documentUrl = url; };
  if (view.view) {
    image.width = view.view.width;
    image.height = view.view.height;
    $("view-info").textContent = "The document's view: " + view.view.width + " × " + view.view.height +
      " pixels at zoom " + Number(view.view.zoom).toFixed(2) + ", centred on (" +
      view.view.center.map((n) => Number(n).toFixed(1)).join(", ") + ")";
  }
  image.src = url;
}

function showScript(state) {
  const lines = ["# tesselwright playground, seed " + state.seed,
                 "# replay: tesselwright run --seed " + state.seed + " --script FILE"];
  $("script").textContent = lines.concat(state.actions || []).join("\n") + "\n";
}

// ---- dragging a drag button over the document -------------------------------------------------------------

function beginDrag(item, button) {
  if (!page.state || page.state.phase !== "open") return;
  page.drag = { item, point: null, sentPoint: null, busy: false, frame: false, button };
  button.classList.add("pressed");
  $("view").classList.add("dragging");
}

function viewPoint(event) {
  const image = $("document");
  const rect = image.getBoundingClientRect();
  const scaleX = image.width / rect.width;
  const scaleY = image.height / rect.height;
  return { h: Math.round((event.clientX - rect.left) * scaleX), v: Math.round((event.clientY - rect.top) * scaleY),
           inside: event.clientX >= rect.left && event.clientX < rect.right && event.clientY >= rect.top &&
                   event.clientY < rect.bottom };
}

// At most one tracking event per animation frame, and never more than one on its way: a slow answer
// makes the page skip to the latest point instead of falling behind.
function flushDrag() {
  const drag = page.drag;
  if (!drag) return;
  drag.frame = false;
  if (drag.busy || !drag.point) return;
  if (drag.sentPoint && drag.sentPoint.h === drag.point.h && drag.sentPoint.v === drag.point.v) return;
  drag.busy = true;
  drag.sentPoint = drag.point;
  act({ kind: "drag", item: drag.item, h: drag.point.h, v: drag.point.v }).then(() => {
    drag.busy = false;
    if (page.drag === drag && !drag.frame) { drag.frame = true; requestAnimationFrame(flushDrag); }
  });
}

document.addEventListener("mousemove", (event) => {
  if (!page.drag) return;
  const point = viewPoint(event);
  if (!point.inside) return;
  page.drag.point = { h: point.h, v: point.v };
  if (!page.drag.frame) { page.drag.frame = true; requestAnimationFrame(flushDrag); }
});

document.addEventListener("mouseup", () => {
  const drag = page.drag;
  if (!drag) return;
  page.drag = null;
  drag.button.classList.remove("pressed");
  $("view").classList.remove("dragging");
  // The last point the mouse reached counts, even if its frame had not come yet.
  if (drag.point && (!drag.sentPoint || drag.sentPoint.h !== drag.point.h || drag.sentPoint.v !== drag.point.v)) {
    act({ kind: "drag", item: drag.item, h: drag.point.h, v: drag.point.v });
  }
});

// ---- moving the dialog ------------------------------------------------------------------------------------

(function moveDialog() {
  let start = null;
  $("titlebar").addEventListener("mousedown", (event) => {
    start = { x: event.clientX, y: event.clientY };
    event.preventDefault();
  });
  document.addEventListener("mousemove", (event) => {
    if (!start) return;
    $("dialog").style.transform = "translate(" + (event.clientX - start.x) + "px," + (event.clientY - start.y) + "px)";
  });
  document.addEventListener("mouseup", (event) => {
    if (!start) return;
    const dx = Math.round(event.clientX - start.x), dy = Math.round(event.clientY - start.y);
    start = null;
    $("dialog").style.transform = "";
    if (dx !== 0 || dy !== 0) act({ kind: "move", dx, dy });
  });
})();

// ---- keyboard and page buttons ----------------------------------------------------------------------------

document.addEventListener("keydown", (event) => {
  if (!page.state || page.state.phase !== "open") return;
  const target = event.target;
  if (event.key === "Enter" && !(target instanceof HTMLButtonElement) && !(target instanceof HTMLSelectElement)) {
    event.preventDefault();
    act({ kind: "press", item: 1 });
  } else if (event.key === "Escape") {
    event.preventDefault();
    act({ kind: "press", item: 2 });
  }
});

$("restart").addEventListener("click", startSession);
$("notice-restart").addEventListener("click", startSession);
$("save-script").addEventListener("click", () => {
  const blob = new Blob([$("script").textContent], { type: "text/plain" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = "tesselwright-session.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});
startSession();
