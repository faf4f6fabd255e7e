// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

/// The part of the KVL token that the other contracts call.
interface IKvl {
    function balanceOf(address account) external view returns (uint256);
    function transfer(address to, uint256 amount) external returns (bool);
    function transferFrom(address from, address to, uint256 amount) external returns (bool);
}
