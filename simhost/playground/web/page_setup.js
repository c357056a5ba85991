// The playground's page: moving the dialog, the keyboard, a sheet of throws, and the page's set-up, which
// starts the first session. Loaded last. (See playground.js.)
"use strict";

// ---- moving the dialog ------------------------------------------------------------------------------------

(function moveDialog() {
  let start = null;
  const dialog = $("dialog");
  $("titlebar").addEventListener("pointerdown", (event) => {
    if (!page.state || page.state.phase !== "open") return;
    start = { x: event.clientX, y: event.clientY, pointer: event.pointerId };
    $("titlebar").setPointerCapture(event.pointerId);
    dialog.classList.add("moving");
    event.preventDefault();
  });
  $("titlebar").addEventListener("pointermove", (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    dialog.style.transform = "translate(" + (event.clientX - start.x) + "px," + (event.clientY - start.y) + "px)";
  });
  const end = (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    const dx = Math.round(event.clientX - start.x), dy = Math.round(event.clientY - start.y);
    start = null;
    dialog.style.transform = "";
    dialog.classList.remove("moving");
    if (event.type === "pointerup" && (dx !== 0 || dy !== 0)) act({ kind: "move", dx, dy });
  };
  $("titlebar").addEventListener("pointerup", end);
  $("titlebar").addEventListener("pointercancel", end);
})();

// ---- keyboard ---------------------------------------------------------------------------------------------

document.addEventListener("keydown", (event) => {
  if (!page.state || page.state.phase !== "open") return;
  const target = event.target;
  if (!$("dialog").contains(target) && target !== document.body) return;
  if (event.key === "Enter" && !(target instanceof HTMLButtonElement) && !(target instanceof HTMLSelectElement)) {
    event.preventDefault();
    act({ kind: "press", item: 1 });
  } else if (event.key === "Escape") {
    event.preventDefault();
    act({ kind: "press", item: 2 });
  }
});

// ---- page set-up ------------------------------------------------------------------------------------------

$("restart").addEventListener("click", () => startSession());
$("notice-restart").addEventListener("click", () => startSession());
$("open-file").addEventListener("change", () => {
  const file = $("open-file").files[0];
  $("open-file").value = "";
  if (file) startSession(file);
});
(function dropOnView() {
  const area = $("view-area");
  area.addEventListener("dragover", (event) => {
    if (!Array.from(event.dataTransfer.types).includes("Files")) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    area.classList.add("dropping");
  });
  area.addEventListener("dragleave", () => area.classList.remove("dropping"));
  area.addEventListener("drop", (event) => {
    area.classList.remove("dropping");
    const file = event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    startSession(file);
  });
})();
// ---- a sheet of throws -------------------------------------------------------------------------------------
// "Throw 12" asks the session for twelve throws of Tumble from the dialog as it stands, each made in a copy
// of the session so that the session itself is untouched. Clicking one takes it: the action "throw SEED"
// makes the same throw in the session, and the Actions list keeps it like any other action.

async function throwSheet() {
  if (!page.session || !page.state || page.state.phase !== "open") return;
  const session = page.session;
  $("throw-sheet").disabled = true;
  $("sheet-info").textContent = "Throwing…";
  let reply;
  try {
    await page.queue;  // from the settings after every action already sent
    reply = await request("POST", "/api/sessions/" + session + "/sheet", { count: 12 });
  } catch (e) {
    showNotice(unreachable);
    return;
  } finally {
    $("throw-sheet").disabled = false;
  }
  if (session !== page.session) return;
  if (!reply.data || !reply.data.sheet) {
    $("sheet-info").textContent = (reply.data && reply.data.error) || "No sheet: the server answered " + reply.status + ".";
    return;
  }
  if (reply.data.phase) show(reply.data);
  showSheet(reply.data.sheet);
}

function showSheet(sheet) {
  const buttons = sheet.throws.map((one) => {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "throw";
    button.dataset.seed = one.seed;
    if (one.record) button.dataset.record = JSON.stringify(one.record);
    if (one.png) {
      const picture = document.createElement("img");
      picture.src = "data:image/png;base64," + one.png;
      picture.alt = "throw " + one.number;
      button.append(picture);
    } else {
      button.disabled = true;
      button.title = one.error || "";
    }
    button.append(one.number + " · seed " + one.seed);
    button.addEventListener("click", () => {
      for (const other of $("sheet-grid").children) other.classList.toggle("taken", other === button);
      act({ kind: "throw", seed: one.seed });
    });
    return button;
  });
  $("sheet-grid").replaceChildren(...buttons);
  $("sheet-info").textContent = buttons.length + " throws from the dialog's settings: click one to take it.";
  $("sheet").hidden = false;
}

$("throw-sheet").addEventListener("click", throwSheet);

$("copy-replay").addEventListener("click", async () => {
  try {
    await navigator.clipboard.writeText($("replay").textContent);
    $("copied").textContent = "Copied.";
  } catch (e) {
    // No clipboard for this page (an address other than this machine's, say): the text is selected.
    getSelection().selectAllChildren($("replay"));
    $("copied").textContent = "Selected: copy it with Ctrl+C.";
  }
});

$("save-script").addEventListener("click", () => {
  const blob = new Blob([$("script").textContent], { type: "text/plain" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = kScriptName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});
// A closed or reloaded page ends its session at once instead of holding a place until it expires.
window.addEventListener("pagehide", () => { leaveLine(); endSession(); });
// A page brought back from the browser's back-forward cache ended its session when it was left.
window.addEventListener("pageshow", (event) => { if (event.persisted) startSession(); });
window.addEventListener("resize", fitDialog);
startSession();
