/** Text from a model or another person. It only ever becomes text nodes, never markup. */

/** Frames, rules, bars and columns: what was laid out for a terminal. */
const LAID_OUT = /[\u2500-\u259f]|^\s*(={8,}|-{8,})\s*$|\S {3,}\S/m;
const COLOUR_CODES = /\x1b\[[\d;]*m/g;

export const withBold = (text: string) =>
  text
    .split(/\*\*(.+?)\*\*/s)
    .map((piece, index) => (index % 2 ? <strong>{piece}</strong> : piece));

function Block({ text }: { text: string }) {
  if (text.trim() === "---") return <hr />;
  if (LAID_OUT.test(text)) return <pre tabIndex={0}>{text}</pre>;
  return <p>{withBold(text)}</p>;
}

/** Paragraphs, with neighbouring parts of a report joined again. */
function blocksOf(text: string) {
  const blocks: string[] = [];
  for (const block of text.replace(COLOUR_CODES, "").split(/\n\s*\n/)) {
    const previous = blocks.at(-1) ?? "";
    if (LAID_OUT.test(previous) && LAID_OUT.test(block)) {
      blocks[blocks.length - 1] += `\n\n${block}`;
    } else if (block.trim()) {
      blocks.push(block.replace(/^\n+/, "").trimEnd());
    }
  }
  return blocks;
}

/** "STEP 2 — WHAT IT PRODUCES:", as a model numbers the stages of an analysis. */
const STEP = /^\s*STEP\s+\d+\s*[—–:.-]?\s*/i;

/** Neighbouring blocks that are numbered steps, each step on its own, and the other blocks. */
function groupSteps(blocks: string[]) {
  const groups: (string | string[])[] = [];
  for (const block of blocks) {
    if (!STEP.test(block) || LAID_OUT.test(block)) {
      groups.push(block);
      continue;
    }
    const steps = block.split(/\n(?=\s*STEP\s+\d)/i).map((step) => step.replace(STEP, ""));
    const previous = groups.at(-1);
    if (Array.isArray(previous)) previous.push(...steps);
    else groups.push(steps);
  }
  return groups;
}

/** A step's own heading, as in "WHAT IT DEPENDS ON:". */
const STEP_HEADING = /^(\p{Lu}[\p{Lu}\s,'’-]+:)\s*/u;

function Steps({ steps }: { steps: string[] }) {
  return (
    <ol class="steps">
      {steps.map((step) => {
        const heading = step.match(STEP_HEADING)?.[1];
        return (
          <li>
            {heading && <strong>{heading}</strong>} {withBold(step.replace(STEP_HEADING, ""))}
          </li>
        );
      })}
    </ol>
  );
}

/**
 * Renders paragraphs, **bold** and numbered steps, and keeps terminal reports in a fixed-width
 * block that scrolls sideways.
 */
export function RichText({ text }: { text: string }) {
  return (
    <div class="rich-text stack">
      {groupSteps(blocksOf(text)).map((group) =>
        Array.isArray(group) ? <Steps steps={group} /> : <Block text={group} />,
      )}
    </div>
  );
}
