import { useRef, useState } from "preact/hooks";

import { tabMemory } from "../api/session";

/**
 * A record that outlasts the component that shows it, for as long as the tab stays open: the same
 * `key` finds it again after the component was taken away, or the page loaded anew. A change that
 * comes after the component was taken away, as an answer does, is kept all the same.
 */
export function useTabMemory<Value extends object>(key: string, initial: Value) {
  const [value, setValue] = useState<Value>(() => tabMemory.read<Value>(key) ?? initial);
  const latest = useRef(value);
  function change(changes: Partial<Value>) {
    latest.current = { ...latest.current, ...changes };
    tabMemory.write(key, latest.current);
    setValue(latest.current);
  }
  return [value, change] as const;
}
