import { useEffect, useRef, useState } from "preact/hooks";

import { IE_SOFT_LIMIT, IE_VETO_LIMIT } from "../api/dialogue";
import type { Point } from "../api/health";
import { verdictLabel } from "../api/verdicts";

/** Until the chart is laid out; then as wide as it is drawn, so that its text keeps its size. */
const DRAWN_WIDTH = 600;
const HEIGHT = 180;
const PAD = 28;
/** Room on the right for the thresholds' labels, clear of the latest verdict's dot. */
const LABELS = 44;

const dateOf = (ts: number) => new Date(ts).toLocaleDateString();
const labelOf = ({ verdict }: Point) =>
  (verdict && verdictLabel(verdict)) || verdict || "No verdict";

/** Above each line a maxim is judged the harsher way. */
const THRESHOLDS = [
  { ie: IE_SOFT_LIMIT, tone: "caution", name: verdictLabel("SOFT_FAIL")! },
  { ie: IE_VETO_LIMIT, tone: "bad", name: verdictLabel("HARD_VETO")! },
];

function Legend() {
  return (
    <ul class="chart-legend small muted">
      <li>
        <span class="key dot" /> a verdict
      </li>
      <li>
        <span class="key dot owned" /> a maxim you claimed as your own
      </li>
      {THRESHOLDS.map(({ ie, tone, name }) => (
        <li>
          <span class="key line" data-tone={tone} /> above {ie}: {name}
        </li>
      ))}
    </ul>
  );
}

/** The incoherence of each verdict over time; a filled dot is a maxim claimed as one's own. */
export function IncoherenceChart({ points }: { points: Point[] }) {
  const drawn = useRef<SVGSVGElement>(null);
  const [width, setWidth] = useState(DRAWN_WIDTH);
  useEffect(() => {
    if (!drawn.current) return;
    const resized = new ResizeObserver(([entry]) => {
      const measured = Math.round(entry!.contentRect.width);
      if (measured > 0) setWidth(measured);
    });
    resized.observe(drawn.current);
    return () => resized.disconnect();
  }, [points.length === 0]);
  if (points.length === 0) {
    return <p class="muted">No verdict has been recorded yet. Test a maxim to start the chart.</p>;
  }
  const top = Math.max(1, ...points.map(({ ie }) => ie));
  const right = width - LABELS;
  const x = (index: number) =>
    points.length === 1 ? (PAD + right) / 2 : PAD + (index * (right - PAD)) / (points.length - 1);
  const y = (ie: number) => HEIGHT - PAD - (ie / top) * (HEIGHT - 2 * PAD);
  const line = points.map(({ ie }, index) => `${x(index)},${y(ie)}`).join(" ");
  const summary =
    `${points.length} verdicts from ${dateOf(points[0]!.ts)} to ${dateOf(points.at(-1)!.ts)}; ` +
    `the latest has an incoherence of ${points.at(-1)!.ie.toFixed(3)}.`;
  return (
    <div class="stack">
      <svg
        ref={drawn}
        class="chart"
        viewBox={`0 0 ${width} ${HEIGHT}`}
        role="img"
        aria-label={summary}
      >
        <line class="axis" x1={PAD} y1={HEIGHT - PAD} x2={right} y2={HEIGHT - PAD} />
        <text x={0} y={HEIGHT - PAD}>
          0
        </text>
        <text x={0} y={PAD}>
          {top.toFixed(1)}
        </text>
        {THRESHOLDS.map(({ ie, tone }) => (
          <g class="threshold" data-tone={tone}>
            <line x1={PAD} y1={y(ie)} x2={right} y2={y(ie)} />
            <text x={right + 8} y={y(ie) + 4}>
              {ie}
            </text>
          </g>
        ))}
        <polyline class="trend" points={line} />
        {points.map((point, index) => (
          <circle class={point.owned ? "owned" : undefined} cx={x(index)} cy={y(point.ie)} r={5}>
            <title>{`${labelOf(point)} · ${point.ie.toFixed(3)} · ${point.maxim_text}`}</title>
          </circle>
        ))}
      </svg>
      <Legend />
      <details>
        <summary>Every verdict on the chart</summary>
        <ol class="points">
          {points.map((point) => (
            <li>
              <span class="muted small">{dateOf(point.ts)}</span> <strong>{labelOf(point)}</strong>{" "}
              {point.ie.toFixed(3)}
              {point.owned && <span class="muted small"> · your own</span>}
              {point.maxim_text && <p class="small">{point.maxim_text}</p>}
            </li>
          ))}
        </ol>
      </details>
    </div>
  );
}
