// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

import "./Erc20.sol";

/// The KVL token of the main chain: the whole supply exists from deployment on
/// and is handed to the deployer, who distributes it.
contract KvlToken is Erc20 {
    constructor(uint256 initialSupply) Erc20("KORVEL Token", "KVL") {
        _mint(msg.sender, initialSupply);
    }
}
