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

/** Renders paragraphs and **bold**, and keeps terminal reports in a fixed-width block. */
export function RichText({ text }: { text: string }) {
  return (
    <div class="rich-text stack">
      {blocksOf(text).map((block) => (
        <Block text={block} />
      ))}
    </div>
  );
}
