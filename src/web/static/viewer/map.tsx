import cytoscape from "cytoscape";
import { useEffect, useRef, useState } from "preact/hooks";

import { Button } from "../components/controls";
import { type Snapshot, labelOf, placesOf } from "./snapshot";

const NODE = { width: 156, height: 44 };
const PITCH = { column: 200, row: 56 };
/** Two lines of a node hold about this much. */
const LABEL_LENGTH = 36;
const MARGIN = 24;
const FONT_SIZE = 15;
/** Below this, a node's name is drawn smaller than 11 px, too small to read. */
const READABLE_ZOOM = 11 / FONT_SIZE;
const DARK = matchMedia("(prefers-color-scheme: dark)");

/** A canvas cannot read the tokens, so they are copied for it whenever they change. */
function looks(): cytoscape.StylesheetJson {
  const styles = getComputedStyle(document.documentElement);
  const token = (name: string) => styles.getPropertyValue(`--${name}`).trim();
  const box = (fill: string, border: string, text = "ink") => ({
    "background-color": token(fill),
    "border-color": token(border),
    color: token(text),
  });
  const line = (colour: string) => ({
    "line-color": token(colour),
    "target-arrow-color": token(colour),
  });
  return [
    {
      selector: "node",
      style: {
        ...NODE,
        ...box("surface", "edge"),
        shape: "round-rectangle",
        "border-width": 1,
        label: "data(label)",
        "font-family": token("sans"),
        "font-size": FONT_SIZE,
        "text-valign": "center",
        "text-wrap": "wrap",
        "text-max-width": `${NODE.width - 14}px`,
        "overlay-opacity": 0,
      },
    },
    { selector: ".root", style: box("sunken", "sunken", "muted") },
    { selector: ".bough", style: { ...box("accent", "accent", "on-accent"), "font-weight": 600 } },
    { selector: ".branch", style: box("good-wash", "accent") },
    { selector: ".threat, .entity", style: box("warn-wash", "warn") },
    { selector: ".inactive", style: { "border-style": "dashed", color: token("muted") } },
    {
      selector: "edge",
      style: {
        ...line("edge"),
        width: "data(width)",
        "curve-style": "bezier",
        "target-arrow-shape": "triangle",
        "arrow-scale": 0.8,
        events: "no",
      },
    },
    {
      selector: ".HINDERS",
      style: {
        ...line("warn"),
        "line-style": "dashed",
        "target-arrow-shape": "tee",
        "curve-style": "unbundled-bezier",
      },
    },
    { selector: ".CONTAINS", style: { "line-style": "dotted", "target-arrow-shape": "none" } },
    // From side to side, or a steep line would seem to end at the node that it passes behind.
    {
      selector: ".leftward",
      style: {
        "source-endpoint": "-50% 0%",
        "target-endpoint": "50% 0%",
        "curve-style": "straight",
      },
    },
    { selector: ".chosen", style: { "border-width": 3, "border-color": token("ink") } },
    { selector: ".faded", style: { opacity: 0.25 } },
  ];
}

function shortened(label: string) {
  const characters = [...label];
  if (characters.length <= LABEL_LENGTH) return label;
  return `${characters.slice(0, LABEL_LENGTH).join("").trimEnd()}…`;
}

function elementsOf(snapshot: Snapshot): cytoscape.ElementDefinition[] {
  const places = placesOf(snapshot);
  const nodes = snapshot.nodes.map((node) => {
    const { column, row } = places.get(node.id)!;
    return {
      data: { id: node.id, label: shortened(labelOf(node)) },
      classes: [node.kind, (node.status ?? "ACTIVE") === "ACTIVE" ? "active" : "inactive"],
      position: { x: column * PITCH.column, y: row * PITCH.row },
    };
  });
  const edges = snapshot.edges.map(({ source, target, type, weight }) => ({
    data: { source, target, width: 1 + Math.min(Math.abs(weight ?? 0.5), 1) },
    classes: places.get(source)!.column > places.get(target)!.column ? [type, "leftward"] : [type],
  }));
  return [...nodes, ...edges];
}

interface MapProps {
  snapshot: Snapshot;
  /** A node's id, or empty. */
  chosen: string;
  onChoose: (id: string) => void;
}

/**
 * The whole map where its names can still be read at that size; else its top left corner at the
 * least size that can be read, from where it is dragged. Says whether the map is whole.
 */
function fitReadably(core: cytoscape.Core) {
  core.resize().fit(undefined, MARGIN);
  if (core.zoom() >= READABLE_ZOOM) return true;
  const { x1, y1 } = core.elements().boundingBox();
  core.zoom(READABLE_ZOOM);
  core.pan({ x: MARGIN - x1 * READABLE_ZOOM, y: MARGIN - y1 * READABLE_ZOOM });
  return false;
}

export function GraphMap({ snapshot, chosen, onChoose }: MapProps) {
  const canvas = useRef<HTMLDivElement>(null);
  const map = useRef<cytoscape.Core>(null);
  const [whole, setWhole] = useState(true);
  const start = () => map.current && setWhole(fitReadably(map.current));
  function showAll() {
    map.current?.resize().fit(undefined, MARGIN);
    setWhole(true);
  }
  const zoom = (factor: number) => {
    const core = map.current!;
    const renderedPosition = { x: core.width() / 2, y: core.height() / 2 };
    core.zoom({ level: core.zoom() * factor, renderedPosition });
  };

  useEffect(() => {
    const core = (map.current = cytoscape({
      container: canvas.current,
      elements: elementsOf(snapshot),
      style: looks(),
      layout: { name: "preset" },
      maxZoom: 2,
      autounselectify: true,
    }));
    core.on("tap", ({ target }) => onChoose(target === core ? "" : target.id()));
    const restyle = () => core.style(looks());
    const resized = new ResizeObserver(start);
    resized.observe(canvas.current!);
    DARK.addEventListener("change", restyle);
    return () => {
      DARK.removeEventListener("change", restyle);
      resized.disconnect();
      core.destroy();
    };
  }, [snapshot]);

  useEffect(() => {
    const all = map.current!.elements().removeClass("chosen faded");
    const node = map.current!.getElementById(chosen).addClass("chosen");
    if (node.nonempty()) all.difference(node.closedNeighborhood()).addClass("faded");
  }, [snapshot, chosen]);

  return (
    <div class="map">
      {/* With this id taken, the library adds no inline style sheet, which the page's policy forbids. */}
      <span id="__________cytoscape_stylesheet" hidden />
      <div
        ref={canvas}
        class="canvas"
        role="img"
        aria-label="The map. Find offers the same in words."
      />
      <div class="row">
        <Button look="quiet" onClick={() => zoom(1.4)}>
          Zoom in
        </Button>
        <Button look="quiet" onClick={() => zoom(1 / 1.4)}>
          Zoom out
        </Button>
        <Button look="quiet" onClick={showAll}>
          Show all
        </Button>
        {!whole && <span class="muted small">Drag the map to see the rest of it.</span>}
      </div>
    </div>
  );
}
