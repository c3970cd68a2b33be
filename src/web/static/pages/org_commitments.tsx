import { Shell, mount } from "../components/page";

import "../styles/views.css";

import { useState } from "preact/hooks";

import { Session } from "../api/session";
import { type Commitment, type Commitments, ViewsApi } from "../api/views";
import { Badge, Notice } from "../components/surfaces";
import { Load } from "../components/task";

const identity = Session.lastIdentity();

const COLUMNS: { key: keyof Commitment; name: string }[] = [
  { key: "stakeholder", name: "Stakeholder" },
  { key: "name", name: "Commitment" },
  { key: "type", name: "Kind" },
  { key: "bough_label", name: "Bough" },
];

interface Order {
  key: keyof Commitment;
  ascending: boolean;
}

function sorted(rows: Commitment[], { key, ascending }: Order) {
  const sign = ascending ? 1 : -1;
  return [...rows].sort((a, b) => sign * a[key].localeCompare(b[key]));
}

function Table({ commitments, contributor_tag }: Commitments) {
  const [order, setOrder] = useState<Order>({ key: "stakeholder", ascending: true });
  if (commitments.length === 0)
    return <Notice>Nobody has declared a commitment under a Bough yet.</Notice>;
  const toggle = (key: keyof Commitment) =>
    setOrder({ key, ascending: order.key === key ? !order.ascending : true });
  return (
    <div class="table-frame" tabIndex={0} role="region" aria-label="Commitments">
      <table>
        <thead>
          <tr>
            {COLUMNS.map(({ key, name }) => (
              <th
                scope="col"
                aria-sort={
                  order.key === key ? (order.ascending ? "ascending" : "descending") : "none"
                }
              >
                <button type="button" onClick={() => toggle(key)}>
                  {name}
                  {order.key === key && (
                    <span aria-hidden="true">{order.ascending ? " ↑" : " ↓"}</span>
                  )}
                </button>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {sorted(commitments, order).map((row) => {
            const own = contributor_tag !== "" && row.stakeholder === contributor_tag;
            return (
              <tr class={own ? "own" : undefined}>
                <td>
                  <span class="row">
                    {row.stakeholder}
                    {own && <Badge tone="good">you</Badge>}
                  </span>
                </td>
                <td>{row.name}</td>
                <td>{row.type}</td>
                <td>{row.bough_label}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

async function load() {
  return new ViewsApi(await Session.open(identity)).commitments();
}

mount(
  <Shell title="Everyone" track={identity.velmora_mode} wide>
    <div class="stack loose">
      <header class="stack tight">
        <h1>Everyone’s commitments</h1>
        <p class="lead">
          Each stakeholder’s Branches and Leaves, with the Bough that each furthers.
        </p>
      </header>
      <Load doing="Reading the organisation’s graph" load={load}>
        {(listing) => <Table {...listing} />}
      </Load>
    </div>
  </Shell>,
);
