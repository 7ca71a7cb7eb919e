// The debug-draw viewer: shows a snapshot written by KestruneServer --debug-draw-out (format
// "kestrune-debug-draw", version 1) in 3D.
//
// Every kind of the drawing goes into merged buffers, one draw call per kind and style (the style is
// whether the entry is drawn in front of everything), so that hundreds of thousands of boxes stay
// usable. Texts of the drawing, the HUD and the visual log become labels and the on-screen messages an
// overlay; all of them are inserted as text, never as markup. The snapshot is read with JSON.parse only.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

const MaxLabels = 2000;
const DrawingKinds = ['lines', 'boxes', 'spheres', 'capsules', 'circles', 'points', 'arrows', 'strings'];
const CountedKinds = [...DrawingKinds, 'hudTexts', 'onScreen', 'visualLog'];
// The columns of each drawing kind and their width per entry.
const KindColumns = {
  lines: { start: 3, end: 3 },
  boxes: { start: 3, end: 3, rotation: 4 },
  spheres: { start: 3, radius: 1, segments: 1 },
  capsules: { start: 3, rotation: 4, radius: 1, halfHeight: 1 },
  circles: { start: 3, end: 3, radius: 1, segments: 1 },
  points: { start: 3, radius: 1 },
  arrows: { start: 3, end: 3, radius: 1 },
  strings: { start: 3, radius: 1, text: 1, shadow: 1, baseActor: 1 },
};
const CommonColumns = { color: 4, thickness: 1, depthPriority: 1, persistent: 1, lifeTime: 1, addedTime: 1 };
const SectionColumns = {
  hudTexts: { location: 3, color: 4, scale: 1, shadow: 1, text: 1, actor: 1 },
  onScreen: { key: 1, color: 4, timeLeft: 1, text: 1 },
  visualLog: { shape: 1, start: 3, end: 3, direction: 3, radius: 1, thickness: 1, color: 4, time: 1, verbosity: 1, owner: 1, category: 1, text: 1 },
};
const TextColumns = new Set(['text', 'baseActor', 'actor', 'key', 'shape', 'owner', 'category']);
const VisualLogShapes = new Set(['Segment', 'Location', 'Arrow', 'Disc', 'Box', 'Text']);

const statusElement = document.getElementById('status');
const viewElement = document.getElementById('view');
const labelsElement = document.getElementById('labels');
const onScreenElement = document.getElementById('onscreen');
const snapshotSelect = document.getElementById('snapshot');
const layersElement = document.getElementById('layers');
const countsBody = document.querySelector('#counts tbody');

function setStatus(text, state) {
  statusElement.textContent = text;
  statusElement.dataset.state = state;
}

// A failure is said in the status element and, in plain text, where the drawing would be.
function showFailure(text) {
  setStatus(text, 'error');
  const message = document.createElement('p');
  message.className = 'message';
  message.textContent = text;
  if (renderer) {
    renderer.domElement.hidden = true;
  }
  viewElement.querySelectorAll('.message').forEach((old) => old.remove());
  viewElement.append(message);
  labelsElement.replaceChildren();
  onScreenElement.replaceChildren();
}

class SnapshotError extends Error {}

// Checks the document's shape before anything is drawn: a format, a version and columns of numbers
// (or texts) whose lengths agree.
function validate(document) {
  if (document === null || typeof document !== 'object' || Array.isArray(document)) {
    throw new SnapshotError('the file is not a debug-draw snapshot');
  }
  if (document.format !== 'kestrune-debug-draw') {
    throw new SnapshotError('the file is not a debug-draw snapshot (no "format": "kestrune-debug-draw")');
  }
  if (document.version !== 1) {
    throw new SnapshotError(`the snapshot is of version ${JSON.stringify(document.version)}; this viewer reads version 1`);
  }
  const checkColumns = (where, section, columns) => {
    if (section === null || typeof section !== 'object') {
      throw new SnapshotError(`${where} is missing`);
    }
    const first = Object.keys(columns)[0];
    const count = Array.isArray(section[first]) ? section[first].length / columns[first] : NaN;
    if (!Number.isInteger(count)) {
      throw new SnapshotError(`${where}: column "${first}" is missing or malformed`);
    }
    for (const [name, width] of Object.entries(columns)) {
      const column = section[name];
      if (!Array.isArray(column) || column.length !== count * width) {
        throw new SnapshotError(`${where}: column "${name}" is missing or does not hold ${count * width} values`);
      }
      const wanted = TextColumns.has(name) ? 'string' : 'number';
      for (const value of column) {
        if (typeof value !== wanted && !(wanted === 'number' && typeof value === 'boolean')) {
          throw new SnapshotError(`${where}: column "${name}" holds a value of the wrong type`);
        }
      }
    }
    return count;
  };
  const counts = {};
  if (document.drawing === null || typeof document.drawing !== 'object') {
    throw new SnapshotError('drawing is missing');
  }
  for (const kind of DrawingKinds) {
    counts[kind] = checkColumns(`drawing.${kind}`, document.drawing[kind], { ...KindColumns[kind], ...CommonColumns });
  }
  for (const [name, columns] of Object.entries(SectionColumns)) {
    counts[name] = checkColumns(name, document[name], columns);
  }
  for (const shape of document.visualLog.shape) {
    if (!VisualLogShapes.has(shape)) {
      throw new SnapshotError('visualLog: an unknown shape');
    }
  }
  return counts;
}

// sRGB bytes to the linear values the renderer's buffers hold.
const Linear = new Float32Array(256);
for (let i = 0; i < 256; ++i) {
  const c = i / 255;
  Linear[i] = c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

// Bounds of everything drawn, in engine coordinates.
class Bounds {
  constructor() {
    this.min = [Infinity, Infinity, Infinity];
    this.max = [-Infinity, -Infinity, -Infinity];
  }
  add(x, y, z) {
    if (!Number.isFinite(x) || !Number.isFinite(y) || !Number.isFinite(z)) {
      return;
    }
    if (x < this.min[0]) this.min[0] = x;
    if (y < this.min[1]) this.min[1] = y;
    if (z < this.min[2]) this.min[2] = z;
    if (x > this.max[0]) this.max[0] = x;
    if (y > this.max[1]) this.max[1] = y;
    if (z > this.max[2]) this.max[2] = z;
  }
  get empty() {
    return !(this.min[0] <= this.max[0]);
  }
}

// Segments (or points) of one kind and style, gathered in engine coordinates and handed over as one
// buffer. The engine's coordinates are left-handed with Z up (X forward, Y right); three.js is
// right-handed with Y up. Swapping Y and Z is a reflection: it turns the handedness over without
// mirroring the drawing.
class Batch {
  constructor(bounds) {
    this.positions = new Float32Array(6 * 64);
    this.colors = new Float32Array(6 * 64);
    this.length = 0;
    this.bounds = bounds;
    this.r = 1;
    this.g = 1;
    this.b = 1;
  }
  setColor(colors, index) {
    this.r = Linear[colors[index * 4] & 255];
    this.g = Linear[colors[index * 4 + 1] & 255];
    this.b = Linear[colors[index * 4 + 2] & 255];
  }
  vertex(x, y, z) {
    if (this.length + 3 > this.positions.length) {
      const grow = (old) => {
        const bigger = new Float32Array(old.length * 2);
        bigger.set(old);
        return bigger;
      };
      this.positions = grow(this.positions);
      this.colors = grow(this.colors);
    }
    const i = this.length;
    this.positions[i] = x;
    this.positions[i + 1] = z;
    this.positions[i + 2] = y;
    this.colors[i] = this.r;
    this.colors[i + 1] = this.g;
    this.colors[i + 2] = this.b;
    this.length += 3;
    this.bounds.add(x, y, z);
  }
  segment(ax, ay, az, bx, by, bz) {
    this.vertex(ax, ay, az);
    this.vertex(bx, by, bz);
  }
  // A circle of Segments segments around (cx, cy, cz) in the plane of the unit vectors u and v.
  circle(cx, cy, cz, u, v, radius, segments, from = 0, to = 2 * Math.PI) {
    const n = Math.max(3, Math.min(256, segments | 0));
    let px = 0, py = 0, pz = 0;
    for (let s = 0; s <= n; ++s) {
      const a = from + ((to - from) * s) / n;
      const c = Math.cos(a) * radius, d = Math.sin(a) * radius;
      const x = cx + u[0] * c + v[0] * d, y = cy + u[1] * c + v[1] * d, z = cz + u[2] * c + v[2] * d;
      if (s > 0) {
        this.segment(px, py, pz, x, y, z);
      }
      px = x; py = y; pz = z;
    }
  }
  toObject(asPoints, foreground) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(this.positions.subarray(0, this.length), 3));
    geometry.setAttribute('color', new THREE.BufferAttribute(this.colors.subarray(0, this.length), 3));
    const options = { vertexColors: true, depthTest: !foreground, transparent: foreground };
    const object = asPoints
      ? new THREE.Points(geometry, new THREE.PointsMaterial({ ...options, size: 6, sizeAttenuation: false }))
      : new THREE.LineSegments(geometry, new THREE.LineBasicMaterial(options));
    object.renderOrder = foreground ? 1 : 0;
    object.frustumCulled = false;
    return object;
  }
}

// Rotates (x, y, z) by the quaternion at q[i..i+3] (X, Y, Z, W).
function rotate(q, i, x, y, z, out) {
  const qx = q[i], qy = q[i + 1], qz = q[i + 2], qw = q[i + 3];
  const tx = 2 * (qy * z - qz * y), ty = 2 * (qz * x - qx * z), tz = 2 * (qx * y - qy * x);
  out[0] = x + qw * tx + (qy * tz - qz * ty);
  out[1] = y + qw * ty + (qz * tx - qx * tz);
  out[2] = z + qw * tz + (qx * ty - qy * tx);
  return out;
}

// Two unit vectors perpendicular to (x, y, z) and to each other.
function perpendiculars(x, y, z) {
  const length = Math.hypot(x, y, z) || 1;
  x /= length; y /= length; z /= length;
  const helper = Math.abs(z) < 0.9 ? [0, 0, 1] : [1, 0, 0];
  let u = [y * helper[2] - z * helper[1], z * helper[0] - x * helper[2], x * helper[1] - y * helper[0]];
  const ul = Math.hypot(u[0], u[1], u[2]);
  u = [u[0] / ul, u[1] / ul, u[2] / ul];
  const v = [y * u[2] - z * u[1], z * u[0] - x * u[2], x * u[1] - y * u[0]];
  return [u, v];
}

function addArrow(batch, ax, ay, az, bx, by, bz, head) {
  batch.segment(ax, ay, az, bx, by, bz);
  const dx = bx - ax, dy = by - ay, dz = bz - az;
  const length = Math.hypot(dx, dy, dz);
  if (length <= 0 || head <= 0) {
    return;
  }
  const [u, v] = perpendiculars(dx, dy, dz);
  const back = Math.min(head, length);
  const cx = bx - (dx / length) * back, cy = by - (dy / length) * back, cz = bz - (dz / length) * back;
  const side = back * 0.5;
  for (const w of [u, v]) {
    batch.segment(bx, by, bz, cx + w[0] * side, cy + w[1] * side, cz + w[2] * side);
    batch.segment(bx, by, bz, cx - w[0] * side, cy - w[1] * side, cz - w[2] * side);
  }
}

const BoxEdges = [[0, 1], [1, 3], [3, 2], [2, 0], [4, 5], [5, 7], [7, 6], [6, 4], [0, 4], [1, 5], [2, 6], [3, 7]];

function addBox(batch, cx, cy, cz, ex, ey, ez, q, qi) {
  const corners = [];
  const r = [0, 0, 0];
  for (let c = 0; c < 8; ++c) {
    const x = c & 1 ? ex : -ex, y = c & 2 ? ey : -ey, z = c & 4 ? ez : -ez;
    if (q) {
      rotate(q, qi, x, y, z, r);
    } else {
      r[0] = x; r[1] = y; r[2] = z;
    }
    corners.push([cx + r[0], cy + r[1], cz + r[2]]);
  }
  for (const [a, b] of BoxEdges) {
    batch.segment(corners[a][0], corners[a][1], corners[a][2], corners[b][0], corners[b][1], corners[b][2]);
  }
}

const X = [1, 0, 0], Y = [0, 1, 0], Z = [0, 0, 1];

// The scene of one snapshot: a group per layer and the labels.
function buildScene(snapshot) {
  const bounds = new Bounds();
  const layers = new Map(); // name -> { group, labels: [] }
  const layer = (name) => {
    if (!layers.has(name)) {
      layers.set(name, { group: new THREE.Group(), labels: [] });
    }
    return layers.get(name);
  };
  const batches = new Map();
  const batchOf = (layerName, kind, foreground, asPoints = false) => {
    const key = `${layerName}\u0000${kind}\u0000${foreground}`;
    if (!batches.has(key)) {
      batches.set(key, { layerName, foreground, asPoints, batch: new Batch(bounds) });
    }
    return batches.get(key).batch;
  };
  const labels = [];
  const addLabel = (layerName, x, y, z, text, colors, index, shadow) => {
    bounds.add(x, y, z);
    const label = { position: new THREE.Vector3(x, z, y), text, color: colors.slice(index * 4, index * 4 + 3), shadow, layer: layerName };
    labels.push(label);
    layer(layerName);
  };

  const drawing = snapshot.drawing;
  const World = 'World drawing';
  const Texts = 'Texts';
  // These two are offered even when empty; visual-log categories as they occur.
  layer(World);
  layer(Texts);
  const r = [0, 0, 0];
  for (const kind of DrawingKinds) {
    const k = drawing[kind];
    const count = k.start.length / 3;
    for (let i = 0; i < count; ++i) {
      const foreground = k.depthPriority[i] > 0;
      const sx = k.start[i * 3], sy = k.start[i * 3 + 1], sz = k.start[i * 3 + 2];
      if (kind === 'strings') {
        addLabel(Texts, sx, sy, sz, k.text[i], k.color, i, Boolean(k.shadow[i]));
        continue;
      }
      const batch = batchOf(World, kind, foreground, kind === 'points');
      batch.setColor(k.color, i);
      const ex = k.end ? k.end[i * 3] : 0, ey = k.end ? k.end[i * 3 + 1] : 0, ez = k.end ? k.end[i * 3 + 2] : 0;
      switch (kind) {
        case 'lines':
          batch.segment(sx, sy, sz, ex, ey, ez);
          break;
        case 'boxes':
          addBox(batch, sx, sy, sz, ex, ey, ez, k.rotation, i * 4);
          break;
        case 'spheres': {
          const radius = k.radius[i], segments = Math.max(4, k.segments[i]);
          batch.circle(sx, sy, sz, X, Y, radius, segments);
          batch.circle(sx, sy, sz, X, Z, radius, segments);
          batch.circle(sx, sy, sz, Y, Z, radius, segments);
          break;
        }
        case 'capsules': {
          const radius = k.radius[i], half = Math.max(k.halfHeight[i], radius);
          const axis = rotate(k.rotation, i * 4, 0, 0, 1, [0, 0, 0]);
          const u = rotate(k.rotation, i * 4, 1, 0, 0, [0, 0, 0]);
          const v = rotate(k.rotation, i * 4, 0, 1, 0, [0, 0, 0]);
          const d = half - radius;
          const top = [sx + axis[0] * d, sy + axis[1] * d, sz + axis[2] * d];
          const bottom = [sx - axis[0] * d, sy - axis[1] * d, sz - axis[2] * d];
          batch.circle(top[0], top[1], top[2], u, v, radius, 16);
          batch.circle(bottom[0], bottom[1], bottom[2], u, v, radius, 16);
          for (const w of [u, v]) {
            batch.circle(top[0], top[1], top[2], w, axis, radius, 8, 0, Math.PI);
            batch.circle(bottom[0], bottom[1], bottom[2], w, axis, radius, 8, Math.PI, 2 * Math.PI);
            for (const sign of [1, -1]) {
              batch.segment(top[0] + w[0] * radius * sign, top[1] + w[1] * radius * sign, top[2] + w[2] * radius * sign,
                bottom[0] + w[0] * radius * sign, bottom[1] + w[1] * radius * sign, bottom[2] + w[2] * radius * sign);
            }
          }
          break;
        }
        case 'circles': {
          const [u, v] = perpendiculars(ex, ey, ez);
          batch.circle(sx, sy, sz, u, v, k.radius[i], Math.max(3, k.segments[i]));
          break;
        }
        case 'points':
          batch.vertex(sx, sy, sz);
          break;
        case 'arrows':
          addArrow(batch, sx, sy, sz, ex, ey, ez, k.radius[i]);
          break;
      }
    }
  }

  const hud = snapshot.hudTexts;
  for (let i = 0; i < hud.text.length; ++i) {
    addLabel(Texts, hud.location[i * 3], hud.location[i * 3 + 1], hud.location[i * 3 + 2], hud.text[i], hud.color, i, Boolean(hud.shadow[i]));
  }

  const log = snapshot.visualLog;
  for (let i = 0; i < log.shape.length; ++i) {
    const layerName = `Visual log: ${log.category[i] || 'None'}`;
    const sx = log.start[i * 3], sy = log.start[i * 3 + 1], sz = log.start[i * 3 + 2];
    const ex = log.end[i * 3], ey = log.end[i * 3 + 1], ez = log.end[i * 3 + 2];
    const shape = log.shape[i];
    if (shape !== 'Text') {
      const batch = batchOf(layerName, 'visualLog', false);
      batch.setColor(log.color, i);
      switch (shape) {
        case 'Segment':
          batch.segment(sx, sy, sz, ex, ey, ez);
          break;
        case 'Arrow':
          addArrow(batch, sx, sy, sz, ex, ey, ez, Math.hypot(ex - sx, ey - sy, ez - sz) * 0.15);
          break;
        case 'Location': {
          const radius = Math.max(log.radius[i], 1);
          batch.circle(sx, sy, sz, X, Y, radius, 12);
          batch.circle(sx, sy, sz, X, Z, radius, 12);
          batch.circle(sx, sy, sz, Y, Z, radius, 12);
          break;
        }
        case 'Disc': {
          const [u, v] = perpendiculars(log.direction[i * 3], log.direction[i * 3 + 1], log.direction[i * 3 + 2]);
          batch.circle(sx, sy, sz, u, v, log.radius[i], 24);
          break;
        }
        case 'Box':
          addBox(batch, (sx + ex) / 2, (sy + ey) / 2, (sz + ez) / 2, Math.abs(ex - sx) / 2, Math.abs(ey - sy) / 2, Math.abs(ez - sz) / 2, null, 0);
          break;
      }
    }
    if (log.text[i] !== '') {
      addLabel(layerName, sx, sy, sz, log.text[i], log.color, i, true);
    }
  }

  let drawCalls = 0;
  for (const { layerName, foreground, asPoints, batch } of batches.values()) {
    if (batch.length > 0) {
      layer(layerName).group.add(batch.toObject(asPoints, foreground));
      ++drawCalls;
    }
  }
  return { bounds, layers, labels, drawCalls };
}

// ---- The page ----

let renderer = null;
let camera = null;
let controls = null;
const scene = new THREE.Scene();
let current = null; // the built scene of the shown snapshot
let labelElements = [];
let framed = false;
const hiddenLayers = new Set();

function webGLAvailable() {
  try {
    const canvas = document.createElement('canvas');
    return Boolean(canvas.getContext('webgl2') || canvas.getContext('webgl'));
  } catch {
    return false;
  }
}

function render() {
  if (!renderer || !current) {
    return;
  }
  renderer.render(scene, camera);
  const width = viewElement.clientWidth, height = viewElement.clientHeight;
  const projected = new THREE.Vector3();
  for (const { label, element } of labelElements) {
    projected.copy(label.position).project(camera);
    const visible = !hiddenLayers.has(label.layer) && projected.z > -1 && projected.z < 1 && Math.abs(projected.x) <= 1.1 && Math.abs(projected.y) <= 1.1;
    element.hidden = !visible;
    if (visible) {
      element.style.left = `${((projected.x + 1) / 2) * width}px`;
      element.style.top = `${((1 - projected.y) / 2) * height}px`;
    }
  }
}

let renderQueued = false;
function requestRender() {
  if (!renderQueued) {
    renderQueued = true;
    requestAnimationFrame(() => {
      renderQueued = false;
      render();
    });
  }
}

function frameBounds(bounds) {
  const min = bounds.empty ? [-100, -100, -100] : bounds.min;
  const max = bounds.empty ? [100, 100, 100] : bounds.max;
  const centre = new THREE.Vector3((min[0] + max[0]) / 2, (min[2] + max[2]) / 2, (min[1] + max[1]) / 2);
  const radius = Math.max(1, 0.5 * Math.hypot(max[0] - min[0], max[1] - min[1], max[2] - min[2]));
  const distance = radius / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2)) * 1.05;
  // Seen from behind (-X), from the left (-Y) and from above (+Z) of the engine's axes.
  const direction = new THREE.Vector3(-1, 1, -1).normalize(); // engine (-1, -1, 1) in view axes
  camera.position.copy(centre).addScaledVector(direction, distance);
  camera.near = Math.max(distance / 1000, 0.01);
  camera.far = distance * 10 + radius * 4;
  camera.updateProjectionMatrix();
  controls.target.copy(centre);
  controls.update();
}

function colorText(color) {
  return `rgb(${color[0] & 255}, ${color[1] & 255}, ${color[2] & 255})`;
}

function showCounts(counts, drawCalls) {
  const rows = CountedKinds.map((kind) => {
    const row = document.createElement('tr');
    row.dataset.kind = kind;
    const name = document.createElement('th');
    name.textContent = kind;
    const value = document.createElement('td');
    value.className = 'count';
    value.textContent = String(counts[kind]);
    row.append(name, value);
    return row;
  });
  const calls = document.createElement('tr');
  calls.dataset.kind = 'drawCalls';
  const name = document.createElement('th');
  name.textContent = 'draw calls';
  const value = document.createElement('td');
  value.textContent = String(drawCalls);
  calls.append(name, value);
  countsBody.replaceChildren(...rows, calls);
}

function showLayers() {
  const boxes = [...current.layers.keys()].sort().map((name) => {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = !hiddenLayers.has(name);
    box.dataset.layer = name;
    box.addEventListener('change', () => {
      if (box.checked) {
        hiddenLayers.delete(name);
      } else {
        hiddenLayers.add(name);
      }
      current.layers.get(name).group.visible = box.checked;
      requestRender();
    });
    label.append(box, document.createTextNode(` ${name}`));
    return label;
  });
  const legend = document.createElement('legend');
  legend.textContent = 'Layers';
  layersElement.replaceChildren(legend, ...boxes);
}

function showOnScreen(onScreen) {
  const items = onScreen.text.map((text, i) => {
    const item = document.createElement('li');
    item.textContent = text;
    item.style.color = colorText(onScreen.color.slice(i * 4, i * 4 + 3));
    return item;
  });
  onScreenElement.replaceChildren(...items);
}

function showLabels(labels) {
  labelElements = labels.slice(0, MaxLabels).map((label) => {
    const element = document.createElement('div');
    element.className = label.shadow ? 'label shadow' : 'label';
    element.textContent = label.text;
    element.style.color = colorText(label.color);
    return { label, element };
  });
  labelsElement.replaceChildren(...labelElements.map(({ element }) => element));
}

async function loadSnapshot(name) {
  setStatus(`Loading ${name}…`, 'loading');
  let text;
  try {
    const response = await fetch(`/data/${encodeURIComponent(name)}`);
    if (!response.ok) {
      throw new Error(`the server answered ${response.status}`);
    }
    text = await response.text();
  } catch (error) {
    showFailure(`The snapshot ${name} could not be loaded: ${error.message}.`);
    return;
  }
  let snapshot, counts;
  try {
    try {
      snapshot = JSON.parse(text);
    } catch {
      throw new SnapshotError('it is not well-formed JSON (truncated or damaged)');
    }
    counts = validate(snapshot);
  } catch (error) {
    showFailure(`The snapshot ${name} cannot be shown: ${error.message}.`);
    return;
  }

  if (current) {
    for (const { group } of current.layers.values()) {
      scene.remove(group);
      group.traverse((object) => {
        object.geometry?.dispose();
        object.material?.dispose();
      });
    }
  }
  current = buildScene(snapshot);
  for (const [layerName, { group }] of current.layers) {
    group.visible = !hiddenLayers.has(layerName);
    scene.add(group);
  }
  viewElement.querySelectorAll('.message').forEach((old) => old.remove());
  renderer.domElement.hidden = false;
  showCounts(counts, current.drawCalls);
  showLayers();
  showOnScreen(snapshot.onScreen);
  showLabels(current.labels);
  if (!framed) {
    frameBounds(current.bounds);
    framed = true;
  }
  const shown = current.labels.length > MaxLabels ? ` (the first ${MaxLabels} of ${current.labels.length} texts are labelled)` : '';
  setStatus(`${name}: world ${snapshot.world || '(none)'} at ${Number(snapshot.gameTime).toFixed(2)} s of game time${shown}.`, 'ready');
  render();
}

async function start() {
  if (!webGLAvailable()) {
    showFailure('This browser has no WebGL, so the drawing cannot be shown.');
    return;
  }
  try {
    renderer = new THREE.WebGLRenderer({ antialias: false, preserveDrawingBuffer: true });
  } catch (error) {
    showFailure(`WebGL could not start, so the drawing cannot be shown (${error.message}).`);
    return;
  }
  renderer.setPixelRatio(window.devicePixelRatio);
  renderer.setSize(viewElement.clientWidth, viewElement.clientHeight);
  renderer.setClearColor(0x1b1e24);
  viewElement.append(renderer.domElement);
  camera = new THREE.PerspectiveCamera(50, viewElement.clientWidth / Math.max(1, viewElement.clientHeight), 0.1, 100000);
  controls = new OrbitControls(camera, renderer.domElement);
  controls.addEventListener('change', requestRender);
  window.addEventListener('resize', () => {
    camera.aspect = viewElement.clientWidth / Math.max(1, viewElement.clientHeight);
    camera.updateProjectionMatrix();
    renderer.setSize(viewElement.clientWidth, viewElement.clientHeight);
    requestRender();
  });

  let names;
  try {
    const response = await fetch('/data/');
    if (!response.ok) {
      throw new Error(`the server answered ${response.status}`);
    }
    const listing = await response.json();
    names = Array.isArray(listing.snapshots) ? listing.snapshots.filter((name) => typeof name === 'string') : [];
  } catch (error) {
    showFailure(`The list of snapshots could not be loaded: ${error.message}.`);
    return;
  }
  if (names.length === 0) {
    showFailure('The folder holds no snapshots (*.json files written by KestruneServer --debug-draw-out).');
    return;
  }
  snapshotSelect.replaceChildren(...names.map((name) => {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = name;
    return option;
  }));
  snapshotSelect.value = names[names.length - 1];
  snapshotSelect.addEventListener('change', () => loadSnapshot(snapshotSelect.value));
  await loadSnapshot(snapshotSelect.value);
}

start().catch((error) => showFailure(`The viewer failed: ${error.message}.`));
