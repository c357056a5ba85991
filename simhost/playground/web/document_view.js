// The playground's page: the document as its view shows it, drags of the drag buttons by mouse, finger
// and keyboard, and panning the view. (See playground.js.)
"use strict";

// ---- the document view and drags ---------------------------------------------------------------------------

// The new picture is decoded before it takes the old one's place, so that the view never shows a blank
// or half-drawn frame; a picture that comes while an older one is still decoding makes the older one's
// swap pointless, and only the latest is shown.
let pictureNumber = 0;
async function showDocument(view) {
  const image = $("document");
  $("view").hidden = false;
  const number = ++pictureNumber;
  const url = URL.createObjectURL(new Blob([view.svg], { type: "image/svg+xml" }));
  const next = new Image();
  next.src = url;
  try {
    await next.decode();
  } catch (e) {
    // Not decodable: shown all the same, so that the page says what the browser makes of it.
  }
  if (number !== pictureNumber) {
    URL.revokeObjectURL(url);
    return;
  }
  if (page.documentUrl) page.retired.push(page.documentUrl);
  page.documentUrl = url;
  if (view.view) {
    image.width = view.view.width;
    image.height = view.view.height;
    $("view-info").textContent = "The document's view: " + view.view.width + " × " + view.view.height +
      " pixels at zoom " + Number(view.view.zoom).toFixed(2) + ", centred on (" +
      view.view.center.map((n) => Number(n).toFixed(1)).join(", ") + ")";
  }
  // Already decoded: the browser shows it in the same frame.
  image.src = url;
}

// Counted once a new picture is in place, for whoever waits for it; the pictures it replaced go.
$("document").addEventListener("load", () => {
  for (const url of page.retired.splice(0)) URL.revokeObjectURL(url);
  document.body.dataset.pictures = String(Number(document.body.dataset.pictures || 0) + 1);
});

function beginDrag(item, button, event) {
  if (!page.state || page.state.phase !== "open") return;
  page.drag = { item, button, pointer: event.pointerId };
  button.classList.add("pressed");
  $("view").classList.add("dragging");
  // A touch stays with the element it began on; the page follows the pointer wherever it goes.
  if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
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

// The points a drag sends, by mouse, finger or keyboard: the moves of one animation frame are merged and
// only the latest point goes out, with never more than one tracking event on its way. An answer that
// comes while the pointer has moved on sends the latest point at once, so that the view follows at the
// display's rate when the server keeps up, and skips to the latest point when it does not.
const sender = { item: null, point: null, sent: null, busy: false, frame: false };

function dragTo(item, point) {
  if (sender.item !== item) {
    sender.item = item;
    sender.sent = null;
  }
  sender.point = point;
  if (!sender.frame) {
    sender.frame = true;
    requestAnimationFrame(flushDrag);
  }
}

function flushDrag() {
  sender.frame = false;
  const { item, point, sent } = sender;
  if (sender.busy || !point || (sent && sent.h === point.h && sent.v === point.v)) return;
  sender.busy = true;
  sender.sent = point;
  act({ kind: "drag", item, h: point.h, v: point.v }).then(() => {
    sender.busy = false;
    // The pointer moved on while the answer was on its way: the latest point goes out at once, so that
    // the next answer is on its way while the browser draws this one.
    if (sender.point !== sender.sent) flushDrag();
  });
}

document.addEventListener("pointermove", (event) => {
  const drag = page.drag;
  if (!drag || event.pointerId !== drag.pointer) return;
  const point = viewPoint(event);
  if (!point.inside) return;
  dragTo(drag.item, { h: point.h, v: point.v });
});

function endDrag(event) {
  const drag = page.drag;
  if (!drag || event.pointerId !== drag.pointer) return;
  page.drag = null;
  drag.button.classList.remove("pressed");
  $("view").classList.remove("dragging");
  // The last point the pointer reached counts, even if its frame had not come yet: it goes out with the
  // next frame, or as soon as the answer on its way comes back.
}
document.addEventListener("pointerup", endDrag);
document.addEventListener("pointercancel", endDrag);

// A drag button from the keyboard: the arrow keys move a pointer over the document (10 view pixels a
// press, 50 with Shift) from the centre of the view, or from where this button's last drag by keyboard
// left it, and each move drags the button there, as the mouse would. The pointer is shown on the view.
const kKeyDragStep = 10;
const keyPoints = new Map();

function keyDrag(item, event) {
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
  if (!steps || !page.state || page.state.phase !== "open") return;
  event.preventDefault();
  event.stopPropagation();
  const image = $("document");
  const width = image.width || 800, height = image.height || 600;
  const from = keyPoints.get(item) || { h: Math.round(width / 2), v: Math.round(height / 2) };
  const step = event.shiftKey ? 5 * kKeyDragStep : kKeyDragStep;
  const point = { h: Math.max(0, Math.min(width - 1, from.h + steps[0] * step)),
                  v: Math.max(0, Math.min(height - 1, from.v + steps[1] * step)) };
  keyPoints.set(item, point);
  showKeyPointer(point);
  dragTo(item, point);
}

function showKeyPointer(point) {
  const image = $("document");
  const marker = $("key-pointer");
  const scale = image.getBoundingClientRect().width / (image.width || 1);
  marker.style.left = point.h * scale + "px";
  marker.style.top = point.v * scale + "px";
  marker.hidden = false;
}

function hideKeyPointer() {
  $("key-pointer").hidden = true;
}

// ---- panning the view -------------------------------------------------------------------------------------

// The view is the host's document window: panning scrolls it, so its centre moves. Each pan is an action
// like any other, so the Actions panel's script replays it, and the drag buttons read their points
// through the moved view from then on.
const kPanStep = 50;  // view pixels an arrow key moves the picture; ten times as far with Shift

// Moves the picture by (dx, dy) view pixels, counted from wherever earlier pans have left the centre by
// the time this one goes out.
function panBy(dx, dy) {
  page.queue = page.queue.then(() => {
    const view = page.state && page.state.document && page.state.document.view;
    if (!view || !view.center) return;
    const zoom = Number(view.zoom) || 1;
    // Artwork y points up, view pixels count down.
    const h = Math.round((view.center[0] - dx / zoom) * 100) / 100;
    const v = Math.round((view.center[1] + dy / zoom) * 100) / 100;
    return perform({ kind: "pan", h, v });
  });
  return page.queue;
}

(function panTheView() {
  const area = $("view");
  const image = $("document");
  let start = null;
  // The picture follows the pointer at once; the server's picture of the moved view then replaces it.
  image.addEventListener("load", () => { if (!start) image.style.transform = ""; });
  area.addEventListener("pointerdown", (event) => {
    // The primary or middle button, a pen or a finger; a drag button's own drag never begins here.
    if (page.drag || !page.state || page.state.phase !== "open" || event.button > 1) return;
    event.preventDefault();
    area.focus({ preventScroll: true });
    start = { x: event.clientX, y: event.clientY, pointer: event.pointerId };
    // The pan follows the pointer off the view; a pointer that is already gone cannot be held.
    try { area.setPointerCapture(event.pointerId); } catch (e) { /* followed while over the view */ }
    area.classList.add("panning");
  });
  area.addEventListener("pointermove", (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    image.style.transform = "translate(" + (event.clientX - start.x) + "px," + (event.clientY - start.y) + "px)";
  });
  const end = (event) => {
    if (!start || event.pointerId !== start.pointer) return;
    const rect = image.getBoundingClientRect();
    // The picture may be shown smaller than the view is wide (a phone): count in the view's own pixels.
    const scale = rect.width > 0 ? image.width / rect.width : 1;
    const dx = Math.round((event.clientX - start.x) * scale), dy = Math.round((event.clientY - start.y) * scale);
    start = null;
    area.classList.remove("panning");
    if (event.type !== "pointerup" || (dx === 0 && dy === 0)) {
      image.style.transform = "";
      return;
    }
    const before = page.state && page.state.document && page.state.document.svg;
    panBy(dx, dy).then(() => {
      // Refused, or the session ended: no new picture comes to take the shifted one's place.
      if (!page.state || !page.state.document || page.state.document.svg === before) image.style.transform = "";
    });
  };
  area.addEventListener("pointerup", end);
  area.addEventListener("pointercancel", end);
  // The middle button's own scrolling would fight the pan.
  area.addEventListener("mousedown", (event) => { if (event.button === 1) event.preventDefault(); });
  area.addEventListener("keydown", (event) => {
    const steps = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[event.key];
    if (!steps || !page.state || page.state.phase !== "open") return;
    event.preventDefault();
    const step = event.shiftKey ? 10 * kPanStep : kPanStep;
    panBy(steps[0] * step, steps[1] * step);
  });
})();
