/** The options of a decision: the rows in which they are named, and those offered from elsewhere. */
import { useEffect } from "preact/hooks";

import type { NamedOption, OptionResult } from "../api/decide";
import { tabMemory } from "../api/session";
import { Button, TextArea, TextField } from "../components/controls";

/** The rows as the service is to get them: trimmed, and none without a name. */
export const named = (rows: NamedOption[]) =>
  rows
    .map(({ name, desc }) => ({ name: name.trim(), desc: desc.trim() }))
    .filter(({ name }) => name);

/** A decision is between two options at least, so only those beyond them can be removed. */
const KEPT_OPTIONS = 2;

interface OptionRowsProps {
  rows: NamedOption[];
  onChange: (rows: NamedOption[]) => void;
  /** Told of the row that was removed, once the rows are without it. */
  onRemove: (row: NamedOption) => void;
  busy: boolean;
}

export function OptionRows(props: OptionRowsProps) {
  const change = (index: number, part: Partial<NamedOption>) =>
    props.onChange(props.rows.map((row, at) => (at === index ? { ...row, ...part } : row)));
  function remove(index: number) {
    props.onChange(props.rows.filter((_, at) => at !== index));
    props.onRemove(props.rows[index]!);
  }
  return (
    <div class="stack">
      {props.rows.map((row, index) => (
        <fieldset class="option-row">
          <legend>Option {index + 1}</legend>
          <TextField
            label={`Name of option ${index + 1}`}
            value={row.name}
            onChange={(name) => change(index, { name })}
          />
          <TextArea
            label={`What option ${index + 1} means`}
            value={row.desc}
            onChange={(desc) => change(index, { desc })}
            rows={2}
          />
          {index >= KEPT_OPTIONS && (
            <div>
              <Button look="quiet" onClick={() => remove(index)} disabled={props.busy}>
                Remove option {index + 1}
              </Button>
            </div>
          )}
        </fieldset>
      ))}
      <div>
        <Button
          look="quiet"
          onClick={() => props.onChange([...props.rows, { name: "", desc: "" }])}
        >
          Add an option
        </Button>
      </div>
    </div>
  );
}

export const FIRST_ROWS: NamedOption[] = [
  { name: "", desc: "" },
  { name: "", desc: "" },
];

const OFFERED_OPTIONS = "velmora.decide.offered";
const OPTIONS_OFFERED = "velmora-options-offered";

/** Names options for the decision of this tab, once: the one on show, or else the next to open. */
export function offerOptions(names: string[]) {
  tabMemory.write(OFFERED_OPTIONS, names);
  dispatchEvent(new Event(OPTIONS_OFFERED));
}

/** The options offered and not taken yet, as rows; taking them forgets them. */
function takeOffered(): NamedOption[] {
  const offered = tabMemory.read<string[]>(OFFERED_OPTIONS) ?? [];
  tabMemory.remove(OFFERED_OPTIONS);
  return offered.map((name) => ({ name, desc: "" }));
}

/** Offered options take the place of blank rows, and join what the person has typed. */
function withOffered(rows: NamedOption[], offered: NamedOption[]) {
  const typed = rows.filter(({ name, desc }) => name.trim() || desc.trim());
  const fresh = offered.filter(({ name }) => !typed.some((row) => row.name.trim() === name));
  const all = [...typed, ...fresh];
  return all.length >= KEPT_OPTIONS ? all : [...all, ...FIRST_ROWS].slice(0, KEPT_OPTIONS);
}

/** The options of an assessment that this session holds already, else those offered or blank. */
export const rowsOf = (assessed: OptionResult[]) =>
  assessed.length
    ? assessed.map(({ name, description }) => ({ name, desc: description ?? "" }))
    : withOffered(FIRST_ROWS, takeOffered());

/** What the decision's fields hold, which an assessment sends. */
export const wordsOf = (situation: string, rows: NamedOption[]) =>
  [situation, ...rows.flatMap(({ name, desc }) => [name, desc])].join("\n");

/** Takes the options offered while the decision is on show. */
export function useOffers(setRows: (change: (rows: NamedOption[]) => NamedOption[]) => void) {
  useEffect(() => {
    const take = () => setRows((before) => withOffered(before, takeOffered()));
    addEventListener(OPTIONS_OFFERED, take);
    return () => removeEventListener(OPTIONS_OFFERED, take);
  }, []);
}
