import { Notice } from "../components/surfaces";

/** A secret that the service shows this once. It is kept nowhere in the page. */
export function ShownOnce({
  label,
  value,
  warning,
}: {
  label: string;
  value: string;
  warning: string;
}) {
  return (
    <Notice tone="warn">
      <div class="stack tight">
        <p>
          {label}: <code>{value}</code>
        </p>
        <p>{warning}</p>
      </div>
    </Notice>
  );
}
